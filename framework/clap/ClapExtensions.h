// The C side of IEffectCLAP: the clap_plugin_t calls and the extension
// tables a host finds through get_extension, each a plain function that
// hands the call to the object the plug-in pointer carries.
#pragma once

#include <clap/plugin.h>

class IEffectCLAP;

namespace ClapExtensions {

// Points every call of `plugin` at `owner`.
void FillPlugin(clap_plugin_t* plugin, IEffectCLAP* owner);

// The table of extension `id` (audio-ports, params, state, latency, and gui
// and timer-support where the object has an editor), or null.
const void* Find(IEffectCLAP* owner, const char* id);

}  // namespace ClapExtensions
