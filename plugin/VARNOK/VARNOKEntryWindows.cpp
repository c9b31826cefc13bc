// What Windows hosts call after loading the module and before unloading it.
// The module handle DllMain kept stands for the bundle reference, so the
// bookkeeping and the picture lookup are those of the other platforms.
#include "framework/vst3/ModuleEntry.h"
#include "framework/vst3/win32/ModuleInstance.h"
#include "plugin/VARNOK/VARNOKInfo.h"

extern "C" bool InitDll()
{
  VST3Module::SetBundleIdentifier(kVARNOKBundleID);
  return VST3Module::BundleEntry(VST3Module::ModuleInstance());
}

extern "C" bool ExitDll()
{
  return VST3Module::BundleExit();
}
