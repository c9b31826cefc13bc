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
#include "dsp/halfband/Cascade16xFilters.h"
#include "dsp/halfband/Cascade16xWavefront.h"
#include "dsp/halfband/Oversampler.h"

namespace halfband {

// Copies one stage's state between channel 0's and channel 1's filter and
// the lane filter that holds both; the coefficients are the same in all three.
template <class Lanes, class Filter>
void LoadLanes(Lanes& lanes, const Filter& left, const Filter& right)
{
  for (int j = 0; j < Filter::kNumCoefs; ++j)
  {
    lanes.coefs[j] = StereoLanes(left.coefs[j]);
    lanes.prevIn[j] = StereoLanes::Make(left.prevIn[j], right.prevIn[j]);
    lanes.prevOut[j] = StereoLanes::Make(left.prevOut[j], right.prevOut[j]);
  }
}

template <class Lanes, class Filter>
void StoreLanes(const Lanes& lanes, Filter& left, Filter& right)
{
  for (int j = 0; j < Filter::kNumCoefs; ++j)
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
    c.ForEachStage(left, right, [](auto& stage, const auto& l, const auto& r) { LoadLanes(stage, l, r); });
    c.Pipeline(in, out, n, f);
    c.ForEachStage(left, right, [](const auto& stage, auto& l, auto& r) { StoreLanes(stage, l, r); });
  }

private:
  // op(this object's stage, channel 0's filter, channel 1's filter) for the
  // eight stages.
  template <class Op>
  void ForEachStage(const Cascade16xFilters& left, const Cascade16xFilters& right, Op op)
  {
    op(up2, *left.up2, *right.up2);
    op(up4, *left.up4, *right.up4);
    op(up8, *left.up8, *right.up8);
    op(up16, *left.up16, *right.up16);
    op(down2, *left.down2, *right.down2);
    op(down4, *left.down4, *right.down4);
    op(down8, *left.down8, *right.down8);
    op(down16, *left.down16, *right.down16);
  }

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
      if (has(t - Wavefront::kDownLag[0])) out[t - Wavefront::kDownLag[0]] = down2.process_sample(down4Out);
      if (has(t - Wavefront::kDownLag[1])) down4.process_block(down4Out, down8Out, 2);
      if (has(t - Wavefront::kDownLag[2])) down8.process_block(down8Out, down16Out, 4);
      if (has(t - Wavefront::kDownLag[3])) down16.process_block(down16Out, shapedOut, 8);
      if (has(t - Wavefront::kShaperLag))
        for (int k = 0; k < 16; ++k) shapedOut[k] = f(up16Out[k]);
      if (has(t - Wavefront::kUpLag[3])) up16.process_block(up16Out, up8Out, 8);
      if (has(t - Wavefront::kUpLag[2])) up8.process_block(up8Out, up4Out, 4);
      if (has(t - Wavefront::kUpLag[1])) up4.process_block(up4Out, up2Out, 2);
      if (has(t - Wavefront::kUpLag[0])) up2.process_sample(up2Out[0], up2Out[1], in[t]);
    }
  }

  Upsampler2x<12, StereoLanes> up2;
  Upsampler2x<4, StereoLanes> up4;
  Upsampler2x<3, StereoLanes> up8;
  Upsampler2x<2, StereoLanes> up16;
  Downsampler2x<12, StereoLanes> down2;
  Downsampler2x<4, StereoLanes> down4;
  Downsampler2x<3, StereoLanes> down8;
  Downsampler2x<2, StereoLanes> down16;
};

}  // namespace halfband
