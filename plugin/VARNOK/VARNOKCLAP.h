// VARNOK as a CLAP plug-in: its descriptor and the object the module's
// factory makes.
#pragma once

#include <clap/plugin.h>

class IEffectCLAP;

const clap_plugin_descriptor_t* VARNOKCLAPDescriptor();

// Constructs one plug-in object with its editor under the construction
// mutex; null when memory ran out. A missing picture leaves the object
// without an editor (and without clap.gui), so the host shows its own
// parameter controls.
IEffectCLAP* MakeVARNOKCLAP();
