// VARNOK as an LV2 plug-in: its URI (under the maker's web address that the
// VST 3 factory names), the bundle's file names and what the port
// description adds to the parameters.
#pragma once

#include "framework/lv2/LV2Turtle.h"

class IEffectLV2;

constexpr const char* kVARNOKLV2URI = "https://www.quillmarsh.com/plugins/VARNOK";
constexpr const char* kVARNOKLV2UIURI = "https://www.quillmarsh.com/plugins/VARNOK#ui";

// The bundle's description; the per-parameter entries are in parameter order.
const LV2PluginDescription& VARNOKLV2Description ();

// MakePlug as the LV2 binding's object (null when memory ran out).
IEffectLV2* MakeVARNOKLV2 ();
