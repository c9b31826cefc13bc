// The plug-in factory a CLAP module hands out (clap.plugin-factory): one
// plug-in class, named by its descriptor and made by a creation function.
#pragma once

#include <clap/plugin-factory.h>

class IEffectCLAP;

namespace ClapPluginFactory {

// Makes an object, without a host yet; null when memory ran out.
using MakeFn = IEffectCLAP* (*)();

// The factory of the module's one class. Both arguments must outlive the
// module (a static descriptor, a plain function).
const clap_plugin_factory_t* Describe(const clap_plugin_descriptor_t* descriptor, MakeFn make);

}  // namespace ClapPluginFactory
