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

namespace halfband
{

// One stage's all-pass sections for both channels. A section's previous
// input is the previous output of the section before it in its chain (or the
// stage's previous input, for a chain's first section), so only those two
// inputs and the N previous outputs are kept; Store writes the full state
// back, prevIn included.
template <int N>
struct StereoAllPassBank
{
  StereoLanes coefs[N];  // both lanes hold the stage's coefficient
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
  static void Run(OverSampler<double>& left, OverSampler<double>& right, const StereoLanes* in, StereoLanes* out,
                  int n, F&& f)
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

  // Step t up-samples host sample t, applies the function to the sixteen
  // sub-samples of sample t - 1 and down-samples sample t - 2. Each filter
  // still sees its values in time order and the function is pure, so the
  // numbers are those of doing one sample after the other; but the three
  // parts of a step do not wait on each other, so the processor overlaps the
  // filters' chains of dependent operations with the function calls.
  template <class F>
  void Pipeline(const StereoLanes* in, StereoLanes* out, int n, F& f)
  {
    StereoLanes subSamples[3][16];
    for (int t = 0; t < n + 2; ++t)
    {
      if (t < n) UpSample(in[t], subSamples[t % 3]);
      if (t >= 1 && t <= n)
      {
        StereoLanes* x16 = subSamples[(t - 1) % 3];
        for (int k = 0; k < 16; ++k) x16[k] = f(x16[k]);
      }
      if (t >= 2) out[t - 2] = DownSample(subSamples[(t - 2) % 3]);
    }
  }

  void UpSample(StereoLanes input, StereoLanes (&x16)[16])
  {
    StereoLanes x2[2], x4[4], x8[8];
    up2.Up(input, x2[0], x2[1]);
    for (int k = 0; k < 2; ++k) up4.Up(x2[k], x4[2 * k], x4[2 * k + 1]);
    for (int k = 0; k < 4; ++k) up8.Up(x4[k], x8[2 * k], x8[2 * k + 1]);
    for (int k = 0; k < 8; ++k) up16.Up(x8[k], x16[2 * k], x16[2 * k + 1]);
  }

  StereoLanes DownSample(const StereoLanes (&x16)[16])
  {
    StereoLanes x2[2], x4[4], x8[8];
    for (int k = 0; k < 8; ++k) x8[k] = down16.Down(x16[2 * k], x16[2 * k + 1]);
    for (int k = 0; k < 4; ++k) x4[k] = down8.Down(x8[2 * k], x8[2 * k + 1]);
    for (int k = 0; k < 2; ++k) x2[k] = down4.Down(x4[2 * k], x4[2 * k + 1]);
    return down2.Down(x2[0], x2[1]);
  }

  StereoAllPassBank<12> up2, down2;
  StereoAllPassBank<4> up4, down4;
  StereoAllPassBank<3> up8, down8;
  StereoAllPassBank<2> up16, down16;
};

} // namespace halfband
