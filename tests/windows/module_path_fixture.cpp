// A module with the framework's entry bookkeeping and nothing else, for the
// test that loads it from a folder whose name is not ASCII.
#include "framework/vst3/ModuleEntry.h"
#include "framework/vst3/win32/ModuleInstance.h"

extern "C" __declspec(dllexport) bool InitDll()
{
  VST3Module::SetBundleIdentifier("fixture");
  return VST3Module::BundleEntry(VST3Module::ModuleInstance());
}

extern "C" __declspec(dllexport) bool ExitDll()
{
  return VST3Module::BundleExit();
}

extern "C" __declspec(dllexport) const char* FixtureBundleFolder()
{
  return VST3Module::BundleFolder();
}
