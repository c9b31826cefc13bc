// The 16x cascade with the tape-colour shaper for both channels, eight lanes
// at a time (AVX-512 F and DQ): a ShapedCascade16xRun (LaneForms.h), to the
// last bit, filter state included. Only for a CPU with AVX-512
// (LaneSetAvx512.cpp), and only when StereoCascade16x::Applies.
#pragma once

#include "dsp/StereoLanes.h"
#include "dsp/halfband/Cascade16xFilters.h"

namespace halfband {

void RunShapedCascade16xAvx512(const Cascade16xFilters& left, const Cascade16xFilters& right, const StereoLanes* in,
                               StereoLanes* out, int n);

}  // namespace halfband
