// The 16x cascade with the tape-colour shaper for both channels, four lanes
// at a time (AVX2): what StereoCascade16x::Run(left, right, in, out, n,
// ShapeLanesFn{}) gives, to the last bit. Only for a CPU with AVX2 (the
// caller checks, LaneSet.h), and only when StereoCascade16x::Applies.
#pragma once

#include "dsp/StereoLanes.h"
#include "dsp/halfband/Oversampler.h"

namespace halfband {

// One channel's eight filters of a 16x cascade. The AVX2 code reads and
// writes their state only: it calls nothing of theirs, so no code built for
// AVX2 is shared with the rest of the program.
struct Cascade16xFilters
{
  Upsampler2x<12>* up2;
  Upsampler2x<4>* up4;
  Upsampler2x<3>* up8;
  Upsampler2x<2>* up16;
  Downsampler2x<12>* down2;
  Downsampler2x<4>* down4;
  Downsampler2x<3>* down8;
  Downsampler2x<2>* down16;

  static Cascade16xFilters Of(OverSampler<double>& os)
  {
    return {os.upSamplers.x2.Get(0),
            os.upSamplers.x4.Get(0),
            os.upSamplers.x8.Get(0),
            os.upSamplers.x16.Get(0),
            os.downSamplers.x2.Get(0),
            os.downSamplers.x4.Get(0),
            os.downSamplers.x8.Get(0),
            os.downSamplers.x16.Get(0)};
  }
};

// The form of the wider shaped cascades' entry points.
using ShapedCascade16xRun = void (*)(const Cascade16xFilters& left, const Cascade16xFilters& right,
                                     const StereoLanes* in, StereoLanes* out, int n);

#if VARNOK_AVX2
void RunShapedCascade16xAvx2(const Cascade16xFilters& left, const Cascade16xFilters& right, const StereoLanes* in,
                             StereoLanes* out, int n);
#endif

}  // namespace halfband
