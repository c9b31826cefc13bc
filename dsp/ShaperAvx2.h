// The tape-colour shaper on a run of stereo frames, two frames at a time
// (AVX2): out[i] = ShapeLanes(in[i]), to the last bit. Only for a CPU with
// AVX2 (LaneSetAvx2.cpp).
#pragma once

#include "dsp/StereoLanes.h"

void ShapeFramesAvx2(const StereoLanes* in, StereoLanes* out, int n);
