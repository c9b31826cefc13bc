// The tape-colour shaper on a run of stereo frames, four frames at a time
// (AVX-512): out[i] = ShapeLanes(in[i]), to the last bit. Only for a CPU with
// AVX-512 F and DQ (LaneSetAvx512.cpp).
#pragma once

#include "dsp/StereoLanes.h"

void ShapeFramesAvx512(const StereoLanes* in, StereoLanes* out, int n);
