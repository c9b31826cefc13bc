// The 16x cascade with the tape-colour shaper for both channels, eight lanes
// at a time (AVX-512 F and DQ): what StereoCascade16x::Run(left, right, in,
// out, n, ShapeLanesFn{}) gives, to the last bit, filter state included. Only
// for a CPU with AVX-512 (the caller checks, LaneSet.h), and only when
// StereoCascade16x::Applies.
#pragma once

#include "dsp/StereoLanes.h"
#include "dsp/halfband/Cascade16xAvx2.h"

namespace halfband {

#if VARNOK_AVX512
void RunShapedCascade16xAvx512(const Cascade16xFilters& left, const Cascade16xFilters& right, const StereoLanes* in,
                               StereoLanes* out, int n);
#endif

}  // namespace halfband
