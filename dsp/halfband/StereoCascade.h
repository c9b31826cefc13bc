// The 16x cascade of two OverSampler<double> objects (channel 0 and channel 1)
// run side by side as the two lanes of StereoLanes, over a block of host
// samples: per host sample the four up-sampling stages, the function on the
// sixteen sub-samples, the four down-sampling stages. Each lane sees exactly
// the operations OverSampler::Process performs for its channel, so the
// numbers are the same. The filter states stay owned by the two objects: Run
// loads them, works on copies and stores them back.
#pragma once

#include "dsp/StereoLanes.h"
#include "dsp/halfband/Oversampler.h"

namespace halfband {

// One stage's all-pass sections for both channels. A section's previous
// input is the previous output of the section before it in its chain (or the
// stage's previous input, for a chain's first section), so only those two
// inputs and the N previous outputs are kept; Store writes the full state
// back, prevIn included.
template <int N>
struct StereoAllPassBank
{
  StereoLanes coefs[N];    // both lanes hold the stage's coefficient
  StereoLanes chainIn[2];  // the previous input of the even and the odd chain
  StereoLanes prevOut[N];

  template <class Bank>
  void Load(const Bank& left, const Bank& right)
  {
    for (int j = 0; j < N; ++j)
    {
      coefs[j] = StereoLanes::Splat(left.coefs[j]);
      prevOut[j] = StereoLanes::Make(left.prevOut[j], right.prevOut[j]);
    }
    for (int j = 0; j < 2 && j < N; ++j) chainIn[j] = StereoLanes::Make(left.prevIn[j], right.prevIn[j]);
  }

  template <class Bank>
  void Store(Bank& left, Bank& right) const
  {
    for (int j = 0; j < N; ++j)
    {
      const StereoLanes in = j < 2 ? chainIn[j] : prevOut[j - 2];
      left.prevIn[j] = in.Left();
      right.prevIn[j] = in.Right();
      left.prevOut[j] = prevOut[j].Left();
      right.prevOut[j] = prevOut[j].Right();
    }
  }

  // Sections first, first + 2, ... as StageProc::ProcessChain.
  StereoLanes Chain(StereoLanes v, int first)
  {
    StereoLanes previousIn = chainIn[first];
    chainIn[first] = v;
    for (int j = first; j < N; j += 2)
    {
      const StereoLanes previousOut = prevOut[j];
      const StereoLanes out = previousIn + coefs[j] * (v - previousOut);
      prevOut[j] = out;
      previousIn = previousOut;  // the next section's previous input
      v = out;
    }
    return v;
  }

  // Upsampler2x::process_sample.
  void Up(StereoLanes input, StereoLanes& out0, StereoLanes& out1)
  {
    out0 = Chain(input, 0);
    out1 = Chain(input, 1);
  }

  // Downsampler2x::process_sample on (earlier, later).
  StereoLanes Down(StereoLanes earlier, StereoLanes later)
  {
    const StereoLanes even = Chain(later, 0);
    const StereoLanes odd = Chain(earlier, 1);
    return (odd + even) * StereoLanes::Splat(0.5);
  }
};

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
  // f) would give, i = 0 .. n - 1 in turn. f is called on StereoLanes.
  template <class F>
  static void Run(OverSampler<double>& left, OverSampler<double>& right, const StereoLanes* in, StereoLanes* out, int n,
                  F&& f)
  {
    StereoCascade16x c;
    c.ForEachStage(left, right, [](auto& stage, const auto& l, const auto& r) { stage.Load(l, r); });
    c.Pipeline(in, out, n, f);
    c.ForEachStage(left, right, [](const auto& stage, auto& l, auto& r) { stage.Store(l, r); });
  }

private:
  // op(this object's stage, channel 0's filter, channel 1's filter) for the
  // eight stages.
  template <class Op>
  void ForEachStage(OverSampler<double>& left, OverSampler<double>& right, Op op)
  {
    op(up2, *left.upSamplers.x2.Get(0), *right.upSamplers.x2.Get(0));
    op(up4, *left.upSamplers.x4.Get(0), *right.upSamplers.x4.Get(0));
    op(up8, *left.upSamplers.x8.Get(0), *right.upSamplers.x8.Get(0));
    op(up16, *left.upSamplers.x16.Get(0), *right.upSamplers.x16.Get(0));
    op(down2, *left.downSamplers.x2.Get(0), *right.downSamplers.x2.Get(0));
    op(down4, *left.downSamplers.x4.Get(0), *right.downSamplers.x4.Get(0));
    op(down8, *left.downSamplers.x8.Get(0), *right.downSamplers.x8.Get(0));
    op(down16, *left.downSamplers.x16.Get(0), *right.downSamplers.x16.Get(0));
  }

  // A wavefront over the host samples: step t runs the x2 up-sampler on
  // sample t, the x4 one on sample t - 1, the x8 one on t - 2, the x16 one on
  // t - 3, the function on the sixteen sub-samples of t - 4, and the
  // down-samplers x16 to x2 on samples t - 5 to t - 8. Each filter still sees
  // its values in time order and the function is pure, so the numbers are
  // those of one sample after the other; but no part of a step waits on
  // another, so the stages' chains of dependent operations overlap. Within a
  // step the stages run from the last to the first, each reading what the
  // stage before it wrote in the previous step.
  template <class F>
  void Pipeline(const StereoLanes* in, StereoLanes* out, int n, F& f)
  {
    // Zeroed only to keep the compiler from reasoning about the steps that
    // read a buffer before it is first written: those steps are skipped.
    StereoLanes up2Out[2] = {}, up4Out[4] = {}, up8Out[8] = {}, up16Out[16] = {}, shapedOut[16] = {}, down16Out[8] = {},
                down8Out[4] = {}, down4Out[2] = {};
    auto has = [n](int sample) { return sample >= 0 && sample < n; };
    for (int t = 0; t < n + 8; ++t)
    {
      if (has(t - 8)) out[t - 8] = down2.Down(down4Out[0], down4Out[1]);
      if (has(t - 7))
        for (int k = 0; k < 2; ++k) down4Out[k] = down4.Down(down8Out[2 * k], down8Out[2 * k + 1]);
      if (has(t - 6))
        for (int k = 0; k < 4; ++k) down8Out[k] = down8.Down(down16Out[2 * k], down16Out[2 * k + 1]);
      if (has(t - 5))
        for (int k = 0; k < 8; ++k) down16Out[k] = down16.Down(shapedOut[2 * k], shapedOut[2 * k + 1]);
      if (has(t - 4))
        for (int k = 0; k < 16; ++k) shapedOut[k] = f(up16Out[k]);
      if (has(t - 3))
        for (int k = 0; k < 8; ++k) up16.Up(up8Out[k], up16Out[2 * k], up16Out[2 * k + 1]);
      if (has(t - 2))
        for (int k = 0; k < 4; ++k) up8.Up(up4Out[k], up8Out[2 * k], up8Out[2 * k + 1]);
      if (has(t - 1))
        for (int k = 0; k < 2; ++k) up4.Up(up2Out[k], up4Out[2 * k], up4Out[2 * k + 1]);
      if (has(t)) up2.Up(in[t], up2Out[0], up2Out[1]);
    }
  }

  StereoAllPassBank<12> up2, down2;
  StereoAllPassBank<4> up4, down4;
  StereoAllPassBank<3> up8, down8;
  StereoAllPassBank<2> up16, down16;
};

}  // namespace halfband
