// VARNOK as an LV2 plug-in: what the port description adds to the
// parameters (the URIs are in VARNOKInfo.h, the file names in
// VARNOKLV2Files.h, which CMake writes).
#pragma once

#include "framework/lv2/LV2Turtle.h"
#include "plugin/VARNOK/VARNOKInfo.h"

class IEffectLV2;

// The bundle's description; the per-parameter entries are in parameter order.
const LV2PluginDescription& VARNOKLV2Description();

// Constructs one plug-in object, without an editor (the UI module builds
// its own), under the construction mutex; null when memory ran out.
IEffectLV2* MakeVARNOKLV2();
