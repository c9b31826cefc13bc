// VARNOK as a VST 3 plug-in: the object the module's factory creates.
#pragma once

#include "plugin/VARNOK/VARNOK.h"

// Constructs one plug-in object with its editor under the construction
// mutex; null when memory ran out. A missing picture leaves the object
// without an editor, so the host shows its own parameter controls.
VARNOK* MakePlug();
