// The C descriptor through which an LV2 host drives IEffectLV2 objects: one
// plug-in class per module, named by its URI and made by a creation
// function.
#pragma once

#include <lv2/core/lv2.h>

#include <string>

class IEffectLV2;

namespace LV2PluginDescriptor {

using MakeFn = IEffectLV2* (*)();

// The descriptor for the module's class. Both arguments must outlive the
// module (string literals, a plain function).
const LV2_Descriptor* Describe(const char* uri, MakeFn make);

// The URI of the plug-in's state property.
std::string StateKey(const char* pluginURI);

}  // namespace LV2PluginDescriptor
