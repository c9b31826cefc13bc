// The CLAP module's entry point (see VARNOK_clap.map and VARNOK_clap.def):
// init registers the folder beside the module for the editor's pictures,
// get_factory hands out the factory of the one VARNOK class.
#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

#include "framework/clap/ClapModule.h"
#include "framework/clap/ClapPluginFactory.h"
#include "plugin/VARNOK/VARNOKCLAP.h"
#include "plugin/VARNOK/VARNOKInfo.h"

namespace {

bool Init(const char* modulePath)
{
  // Without its pictures the plug-in still runs, with no editor.
  ClapModule::Init(modulePath, kVARNOKBundleID);
  return true;
}

void Deinit()
{
  ClapModule::Deinit();
}

const void* GetFactory(const char* factoryId)
{
  if (!factoryId || std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) != 0) return nullptr;
  return ClapPluginFactory::Describe(VARNOKCLAPDescriptor(), MakeVARNOKCLAP);
}

}  // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, Init, Deinit, GetFactory};
