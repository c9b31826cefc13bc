// One channel's filters of a 16x cascade, as the lane cascades take them:
// each filter's arrays (coefficients and state), kStageSections<s> entries
// for stage s. The lane cascades read and write these arrays only and call
// nothing of the filters', so the forms built for a wider instruction set
// share no code with the rest of the program.
#pragma once

#include "dsp/halfband/CascadeStages.h"
#include "dsp/halfband/Oversampler.h"

namespace halfband {

struct Cascade16xFilters
{
  struct Filter
  {
    const double* coefs;
    double* prevIn;
    double* prevOut;
  };
  // Per stage, x2 first.
  Filter up[kCascadeStages];
  Filter down[kCascadeStages];

  // The filters of channel 0 of os, which must have them (cascadeReady).
  static Cascade16xFilters Of(OverSampler<double>& os)
  {
    Cascade16xFilters f;
    ForEachStage([&f, &os](auto s) {
      auto* up = os.UpSampler<s>();
      auto* down = os.DownSampler<s>();
      f.up[s] = {up->coefs, up->prevIn, up->prevOut};
      f.down[s] = {down->coefs, down->prevIn, down->prevOut};
    });
    return f;
  }
};

}  // namespace halfband
