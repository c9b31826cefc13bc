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

template <int N>
struct StereoAllPassBank
{
  double coefs[N];
  StereoLanes prevIn[N];
  StereoLanes prevOut[N];

  template <class Bank>
  void Load(const Bank& left, const Bank& right)
  {
    for (int j = 0; j < N; ++j)
    {
      coefs[j] = left.coefs[j];
      prevIn[j] = StereoLanes::Make(left.prevIn[j], right.prevIn[j]);
      prevOut[j] = StereoLanes::Make(left.prevOut[j], right.prevOut[j]);
    }
  }

  template <class Bank>
  void Store(Bank& left, Bank& right) const
  {
    for (int j = 0; j < N; ++j)
    {
      left.prevIn[j] = prevIn[j].Left();
      right.prevIn[j] = prevIn[j].Right();
      left.prevOut[j] = prevOut[j].Left();
      right.prevOut[j] = prevOut[j].Right();
    }
  }

  // Sections first, first + 2, ... as StageProc::ProcessChain.
  StereoLanes Chain(StereoLanes v, int first)
  {
    for (int j = first; j < N; j += 2)
    {
      const StereoLanes out = prevIn[j] + StereoLanes::Splat(coefs[j]) * (v - prevOut[j]);
      prevIn[j] = v;
      prevOut[j] = out;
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
    c.up2.Load(*left.upSamplers.x2.Get(0), *right.upSamplers.x2.Get(0));
    c.up4.Load(*left.upSamplers.x4.Get(0), *right.upSamplers.x4.Get(0));
    c.up8.Load(*left.upSamplers.x8.Get(0), *right.upSamplers.x8.Get(0));
    c.up16.Load(*left.upSamplers.x16.Get(0), *right.upSamplers.x16.Get(0));
    c.down2.Load(*left.downSamplers.x2.Get(0), *right.downSamplers.x2.Get(0));
    c.down4.Load(*left.downSamplers.x4.Get(0), *right.downSamplers.x4.Get(0));
    c.down8.Load(*left.downSamplers.x8.Get(0), *right.downSamplers.x8.Get(0));
    c.down16.Load(*left.downSamplers.x16.Get(0), *right.downSamplers.x16.Get(0));

    for (int i = 0; i < n; ++i) out[i] = c.Sample(in[i], f);

    c.up2.Store(*left.upSamplers.x2.Get(0), *right.upSamplers.x2.Get(0));
    c.up4.Store(*left.upSamplers.x4.Get(0), *right.upSamplers.x4.Get(0));
    c.up8.Store(*left.upSamplers.x8.Get(0), *right.upSamplers.x8.Get(0));
    c.up16.Store(*left.upSamplers.x16.Get(0), *right.upSamplers.x16.Get(0));
    c.down2.Store(*left.downSamplers.x2.Get(0), *right.downSamplers.x2.Get(0));
    c.down4.Store(*left.downSamplers.x4.Get(0), *right.downSamplers.x4.Get(0));
    c.down8.Store(*left.downSamplers.x8.Get(0), *right.downSamplers.x8.Get(0));
    c.down16.Store(*left.downSamplers.x16.Get(0), *right.downSamplers.x16.Get(0));
  }

private:
  template <class F>
  StereoLanes Sample(StereoLanes input, F& f)
  {
    StereoLanes x2[2], x4[4], x8[8], x16[16];
    up2.Up(input, x2[0], x2[1]);
    for (int i = 0; i < 2; ++i) up4.Up(x2[i], x4[2 * i], x4[2 * i + 1]);
    for (int i = 0; i < 4; ++i) up8.Up(x4[i], x8[2 * i], x8[2 * i + 1]);
    for (int i = 0; i < 8; ++i) up16.Up(x8[i], x16[2 * i], x16[2 * i + 1]);

    for (int i = 0; i < 16; ++i) x16[i] = f(x16[i]);

    for (int i = 0; i < 8; ++i) x8[i] = down16.Down(x16[2 * i], x16[2 * i + 1]);
    for (int i = 0; i < 4; ++i) x4[i] = down8.Down(x8[2 * i], x8[2 * i + 1]);
    for (int i = 0; i < 2; ++i) x2[i] = down4.Down(x4[2 * i], x4[2 * i + 1]);
    return down2.Down(x2[0], x2[1]);
  }

  StereoAllPassBank<12> up2, down2;
  StereoAllPassBank<4> up4, down4;
  StereoAllPassBank<3> up8, down8;
  StereoAllPassBank<2> up16, down16;
};

} // namespace halfband
