// The module's entry points: bundle bookkeeping, and the factory that lists
// the one VARNOK class and creates its instances. Only these symbols leave
// the module (see VARNOK.map).
#include <cstring>

#include "framework/vst3/CPluginFactory.h"
#include "framework/vst3/ModuleEntry.h"
#include "plugin/VARNOK/VARNOKFactoryRecords.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "plugin/VARNOK/VARNOKVST3.h"

#define VARNOK_EXPORT extern "C" __attribute__((visibility("default")))

using namespace Steinberg;

namespace {

FUnknown* createInstance(void* /*context*/)
{
  VARNOK* plug = MakePlug();
  if (!plug) return nullptr;
  // The object's initial reference passes to the factory.
  return static_cast<Vst::IAudioProcessor*>(plug);
}

}  // namespace

VARNOK_EXPORT bool bundleEntry(void* bundleRef)
{
  VST3Module::SetBundleIdentifier(kVARNOKBundleID);
  return VST3Module::BundleEntry(bundleRef);
}

VARNOK_EXPORT bool bundleExit()
{
  return VST3Module::BundleExit();
}

// What Linux hosts call: the dlopen handle stands for the bundle reference.
VARNOK_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
  return bundleEntry(sharedLibraryHandle);
}

VARNOK_EXPORT bool ModuleExit()
{
  return bundleExit();
}

VARNOK_EXPORT IPluginFactory* PLUGIN_API GetPluginFactory()
{
  CPluginFactory*& factory = VST3Module::PluginFactorySlot();
  if (factory)
  {
    factory->addRef();
    return factory;
  }

  // Hosts that skip ModuleEntry still get their pictures.
  VST3Module::SetBundleIdentifier(kVARNOKBundleID);
  VST3Module::EnsureBundleRegistered();

  factory = new (std::nothrow) CPluginFactory(VARNOKFactoryRecords::FactoryInfo(), &factory);
  if (!factory) return nullptr;
  factory->registerClass(VARNOKFactoryRecords::ComponentClass(), createInstance, nullptr);
  return factory;
}
