// The 16x cascade of two OverSampler<double> objects (channel 0 and channel 1)
// run side by side as the two lanes of StereoLanes, over a block of host
// samples: per host sample the four up-sampling stages, the function on the
// sixteen sub-samples, the four down-sampling stages. The filters are the
// half-band filters themselves on StereoLanes, so each lane performs the
// operations OverSampler::Process performs for its channel. What is this
// class's is the order (a wavefront over the block) and moving the state: it
// stays owned by the two objects, Run loads it, works on copies and stores it
// back.
#pragma once

#include "dsp/StereoLanes.h"
#include "dsp/halfband/CascadeStages.h"
#include "dsp/halfband/Cascade16xFilters.h"
#include "dsp/halfband/Cascade16xWavefront.h"
#include "dsp/halfband/Oversampler.h"

namespace halfband {

// Copies one stage's state between channel 0's and channel 1's filter and
// the lane filter that holds both; the coefficients are the same in all three.
template <class Lanes>
void LoadLanes(Lanes& lanes, const Cascade16xFilters::Filter& left, const Cascade16xFilters::Filter& right)
{
  for (int j = 0; j < Lanes::kNumCoefs; ++j)
  {
    lanes.coefs[j] = StereoLanes(left.coefs[j]);
    lanes.prevIn[j] = StereoLanes::Make(left.prevIn[j], right.prevIn[j]);
    lanes.prevOut[j] = StereoLanes::Make(left.prevOut[j], right.prevOut[j]);
  }
}

template <class Lanes>
void StoreLanes(const Lanes& lanes, const Cascade16xFilters::Filter& left, const Cascade16xFilters::Filter& right)
{
  for (int j = 0; j < Lanes::kNumCoefs; ++j)
  {
    left.prevIn[j] = lanes.prevIn[j].Left();
    right.prevIn[j] = lanes.prevIn[j].Right();
    left.prevOut[j] = lanes.prevOut[j].Left();
    right.prevOut[j] = lanes.prevOut[j].Right();
  }
}

class StereoCascade16x
{
public:
  // True when both objects run the full 16x cascade (the only mode this
  // class computes); otherwise each object's own Process applies.
  static bool Applies(const OverSampler<double>& left, const OverSampler<double>& right)
  {
    return left.rate == 16 && right.rate == 16 && left.cascadeReady && right.cascadeReady;
  }

  // out[i] (two doubles, channel 0 then 1) is what the objects' Process(in[i],
  // f) would give, i = 0 .. n - 1 in turn, for the objects whose filters left
  // and right are (Cascade16xFilters::Of). f is called on StereoLanes.
  template <class F>
  static void Run(const Cascade16xFilters& left, const Cascade16xFilters& right, const StereoLanes* in,
                  StereoLanes* out, int n, F&& f)
  {
    StereoCascade16x c;
    ForEachStage([&](auto s) __attribute__((always_inline)) {
      LoadLanes(StageOf<s>(c.up), left.up[s], right.up[s]);
      LoadLanes(StageOf<s>(c.down), left.down[s], right.down[s]);
    });
    c.Pipeline(in, out, n, f);
    ForEachStage([&](auto s) __attribute__((always_inline)) {
      StoreLanes(StageOf<s>(c.up), left.up[s], right.up[s]);
      StoreLanes(StageOf<s>(c.down), left.down[s], right.down[s]);
    });
  }

private:
  using Wavefront = Cascade16xWavefront;
  static_assert(Wavefront::kStages == OverSampler<double>::kNumStages);

  // Cascade16xWavefront's order.
  template <class F>
  void Pipeline(const StereoLanes* in, StereoLanes* out, int n, F& f)
  {
    // Zeroed only to keep the compiler from reasoning about the steps that
    // read a buffer before it is first written: those steps are skipped.
    StereoLanes up2Out[2] = {}, up4Out[4] = {}, up8Out[8] = {}, up16Out[16] = {}, shapedOut[16] = {}, down16Out[8] = {},
                down8Out[4] = {}, down4Out[2] = {};
    auto has = [n](int sample) { return sample >= 0 && sample < n; };
    for (int t = 0; t < n + Wavefront::kLastLag; ++t)
    {
      if (has(t - Wavefront::kDownLag[0])) out[t - Wavefront::kDownLag[0]] = StageOf<0>(down).process_sample(down4Out);
      if (has(t - Wavefront::kDownLag[1])) StageOf<1>(down).process_block(down4Out, down8Out, 2);
      if (has(t - Wavefront::kDownLag[2])) StageOf<2>(down).process_block(down8Out, down16Out, 4);
      if (has(t - Wavefront::kDownLag[3])) StageOf<3>(down).process_block(down16Out, shapedOut, 8);
      if (has(t - Wavefront::kShaperLag))
        for (int k = 0; k < 16; ++k) shapedOut[k] = f(up16Out[k]);
      if (has(t - Wavefront::kUpLag[3])) StageOf<3>(up).process_block(up16Out, up8Out, 8);
      if (has(t - Wavefront::kUpLag[2])) StageOf<2>(up).process_block(up8Out, up4Out, 4);
      if (has(t - Wavefront::kUpLag[1])) StageOf<1>(up).process_block(up4Out, up2Out, 2);
      if (has(t - Wavefront::kUpLag[0])) StageOf<0>(up).process_sample(up2Out[0], up2Out[1], in[t]);
    }
  }

  template <int N>
  using UpStage = Upsampler2x<N, StereoLanes>;
  template <int N>
  using DownStage = Downsampler2x<N, StereoLanes>;
  PerStage<UpStage> up;
  PerStage<DownStage> down;
};

}  // namespace halfband
