// One channel's eight filters of a 16x cascade, as the lane cascades take
// them: they read and write the filters' state only and call nothing of
// theirs, so the forms built for a wider instruction set share no code with
// the rest of the program.
#pragma once

#include "dsp/halfband/Oversampler.h"

namespace halfband {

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

}  // namespace halfband
