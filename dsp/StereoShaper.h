// The tape-colour shaper on both channels at once: Shape (dsp/tapecolor_table.h)
// on StereoLanes, so each lane gets ShapeSample's bits.
#pragma once

#include "dsp/StereoLanes.h"
#include "dsp/tapecolor_table.h"

inline StereoLanes ShapeLanes(StereoLanes y)
{
  return Shape(y);
}

// ShapeLanes as a function object, for the cascade's per-sub-sample function.
struct ShapeLanesFn
{
  StereoLanes operator()(StereoLanes y) const { return ShapeLanes(y); }
};
