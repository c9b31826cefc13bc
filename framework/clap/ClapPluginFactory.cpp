/*
 * Offers the host one plug-in class through three callbacks, which read the descriptor and
 * creation function that Describe stored. Create makes the object only after the id and the host's
 * version have passed.
 */
#include "framework/clap/ClapPluginFactory.h"

#include <cstring>

#include "framework/clap/IEffectCLAP.h"

namespace ClapPluginFactory {

namespace {

const clap_plugin_descriptor_t* gDescriptor = nullptr;
MakeFn gMake = nullptr;

uint32_t Count(const clap_plugin_factory_t*)
{
  return gDescriptor ? 1 : 0;
}

const clap_plugin_descriptor_t* Descriptor(const clap_plugin_factory_t*, uint32_t index)
{
  return index == 0 ? gDescriptor : nullptr;
}

const clap_plugin_t* Create(const clap_plugin_factory_t*, const clap_host_t* host, const char* id)
{
  if (!gDescriptor || !gMake || !host || !id || std::strcmp(id, gDescriptor->id) != 0) return nullptr;
  // A host of another major version speaks another ABI.
  if (!clap_version_is_compatible(host->clap_version)) return nullptr;
  IEffectCLAP* plug = gMake();
  if (!plug) return nullptr;
  // Must come before the pointer goes out: the host calls init next, and Init asks this host for
  // its extensions.
  plug->SetHost(host, gDescriptor);
  return plug->ClapPlugin();
}

}  // namespace

const clap_plugin_factory_t* Describe(const clap_plugin_descriptor_t* descriptor, MakeFn make)
{
  gDescriptor = descriptor;
  gMake = make;
  // Static, as the host goes on using the table after this call returns.
  static const clap_plugin_factory_t factory = {Count, Descriptor, Create};
  return &factory;
}

}  // namespace ClapPluginFactory
