// The 16x cascade with the tape-colour shaper for both channels, four lanes
// at a time (AVX2): a ShapedCascade16xRun (LaneForms.h), to the last bit.
// Only for a CPU with AVX2 (LaneSetAvx2.cpp), and only when
// StereoCascade16x::Applies.
#pragma once

#include "dsp/StereoLanes.h"
#include "dsp/halfband/Cascade16xFilters.h"

namespace halfband {

void RunShapedCascade16xAvx2(const Cascade16xFilters& left, const Cascade16xFilters& right, const StereoLanes* in,
                             StereoLanes* out, int n);

}  // namespace halfband
