// Shared objects that look like VST 3 modules but are not usable ones: the
// host must refuse each with a clear message instead of crashing.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(FIXTURE_ENTRY_FAILS) || defined(FIXTURE_NO_FACTORY)
FIXTURE_EXPORT bool ModuleEntry(void*)
{
#ifdef FIXTURE_ENTRY_FAILS
  return false;
#else
  return true;
#endif
}
FIXTURE_EXPORT bool ModuleExit()
{
  return true;
}
// The SDK's type, so that the host's call is a call through the right type.
namespace Steinberg {
class IPluginFactory;
}
FIXTURE_EXPORT Steinberg::IPluginFactory* GetPluginFactory()
{
  return nullptr;
}
#else
// Exports no entry point at all.
FIXTURE_EXPORT int FixtureNothing()
{
  return 0;
}
#endif
