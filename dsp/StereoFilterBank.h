// Two VARNOK_COEFFS filter banks (channel 0 and channel 1) run side by side as
// the two lanes of StereoLanes. Each lane performs exactly the operations of
// VARNOK_COEFFS::CornerCoefs and ProcessWith for its channel on the same
// values, so the numbers are the same. The states stay owned by the two banks:
// Load copies them in, Store copies them back.
#pragma once

#include <cmath>

#include "dsp/StereoLanes.h"
#include "dsp/VARNOK_COEFFS.h"

class StereoFilterBank
{
public:
  struct Coefs
  {
    StereoLanes norm[4];
    StereoLanes back[4];
    StereoLanes mid;
    StereoLanes invTsq;
    StereoLanes hpMid;
  };

  // The corner coefficients of both channels: CornerCoefs(frequency) of each
  // bank, one tangent per channel and the divisions on both lanes.
  static Coefs CornerCoefs(const VARNOK_COEFFS& left, const VARNOK_COEFFS& right, double frequencyLeft,
                           double frequencyRight)
  {
    const double tLeft = std::tan(frequencyLeft * left.piOverRate);
    const double tRight = std::tan(frequencyRight * right.piOverRate);
    const StereoLanes T = StereoLanes::Make(tLeft, tRight);
    const StereoLanes one = StereoLanes::Splat(1.0);
    const StereoLanes r = one / T;
    Coefs c;
    for (int k = 0; k < 4; ++k)
    {
      const StereoLanes a = StereoLanes::Splat(VARNOK_COEFFS::kSectionA[k]);
      c.norm[k] = one / ((a + r) / T + one);
      c.back[k] = (r - a) / T + one;
    }
    const StereoLanes Tsq = StereoLanes::Make(SquareInSingle(tLeft), SquareInSingle(tRight));
    c.invTsq = one / Tsq;
    c.mid = StereoLanes::Splat(2.0) * (one - c.invTsq);
    c.hpMid = -(StereoLanes::Splat(2.0) / Tsq);
    return c;
  }

  void Load(const VARNOK_COEFFS& left, const VARNOK_COEFFS& right)
  {
    dcPole = StereoLanes::Make(left.dcPole, right.dcPole);
    dcGain = StereoLanes::Make(left.dcGain, right.dcGain);
    prevInput = StereoLanes::Make(left.prevInput, right.prevInput);
    prevDoubled = StereoLanes::Make(left.prevDoubled, right.prevDoubled);
    envelope = StereoLanes::Make(left.envelope, right.envelope);
    boostGain = StereoLanes::Make(left.boostGain, right.boostGain);
    highDc = StereoLanes::Make(left.highDc, right.highDc);
    lowDc = StereoLanes::Make(left.lowDc, right.lowDc);
    for (int k = 0; k < 4; ++k)
    {
      followChain[k] = LoadSection(left.followChain[k], right.followChain[k]);
      highChain[k] = LoadSection(left.highChain[k], right.highChain[k]);
      lowChain[k] = LoadSection(left.lowChain[k], right.lowChain[k]);
    }
  }

  void Store(VARNOK_COEFFS& left, VARNOK_COEFFS& right) const
  {
    Split(prevInput, left.prevInput, right.prevInput);
    Split(prevDoubled, left.prevDoubled, right.prevDoubled);
    Split(envelope, left.envelope, right.envelope);
    Split(boostGain, left.boostGain, right.boostGain);
    Split(highDc, left.highDc, right.highDc);
    Split(lowDc, left.lowDc, right.lowDc);
    for (int k = 0; k < 4; ++k)
    {
      StoreSection(followChain[k], left.followChain[k], right.followChain[k]);
      StoreSection(highChain[k], left.highChain[k], right.highChain[k]);
      StoreSection(lowChain[k], left.lowChain[k], right.lowChain[k]);
    }
  }

  // out[i] is VARNOK_COEFFS::ProcessWith(x[i], *coefs[i], gainTargets[i]) of
  // each lane's bank, for i = 0 .. n - 1 in turn, computed as a wavefront: step t runs the DC blockers on
  // frame t, section 1 of each chain on frame t - 1, ..., section 4 on frame
  // t - 4 and the follower and output on frame t - 5. Every filter still sees
  // its frames in time order, but one step's parts do not wait on each other,
  // so a frame's long chain of dependent operations overlaps the next ones'.
  void ProcessRun(const StereoLanes* x, StereoLanes* out, int n, const Coefs* const* coefs,
                  const StereoLanes* gainTargets)
  {
    // inputs of section k + 1 of each chain, per frame in flight (slot k
    // holds frame t - k - 1 after step t); slot 4 holds section 4's sums.
    StereoLanes follow[5] = {}, high[5] = {}, low[5] = {};
    for (int t = 0; t < n + 5; ++t)
    {
      const int last = t - 5;
      if (last >= 0 && last < n)
      {
        const Coefs& c = *coefs[last];
        const StereoLanes norm4 = c.norm[3];
        const StereoLanes sFollow = follow[4];
        const StereoLanes lowBand = norm4 * sFollow;
        const StereoLanes k =
            StereoLanes::SelectGreaterEqual(lowBand, envelope, StereoLanes::Splat(0.03), StereoLanes::Splat(0.015));
        envelope = (k * sFollow) * norm4 + (StereoLanes::Splat(1.0) - k) * envelope;
        boostGain =
            boostGain * StereoLanes::Splat(0.999) + gainTargets[last] * StereoLanes::Splat(0.0010000000000000009);
        out[last] = (high[4] + low[4]) * norm4 + boostGain * envelope;
      }
      for (int section = 3; section >= 0; --section)
      {
        const int frame = t - section - 1;
        if (frame < 0 || frame >= n) continue;
        const Coefs& c = *coefs[frame];
        follow[section + 1] = LowPassSection(followChain[section], follow[section], c, section);
        high[section + 1] = HighPassSection(highChain[section], high[section], c, section);
        low[section + 1] = LowPassSection(lowChain[section], low[section], c, section);
      }
      if (t < n)
      {
        const StereoLanes u = x[t] + x[t];
        highDc = (highDc * dcPole + (x[t] - prevInput)) * dcGain;
        lowDc = (dcPole * lowDc + (u - prevDoubled)) * dcGain;
        prevInput = x[t];
        prevDoubled = u;
        follow[0] = u;
        high[0] = highDc;
        low[0] = lowDc;
      }
    }
  }

private:
  struct Section
  {
    StereoLanes w1, w2;
  };

  static double SquareInSingle(double T)
  {
    const float tSingle = static_cast<float>(T);
    const float tsqSingle = tSingle * tSingle;
    return static_cast<double>(tsqSingle);
  }

  static Section LoadSection(const VARNOK_COEFFS::SectionState& l, const VARNOK_COEFFS::SectionState& r)
  {
    return {StereoLanes::Make(l.w1, r.w1), StereoLanes::Make(l.w2, r.w2)};
  }

  static void StoreSection(const Section& s, VARNOK_COEFFS::SectionState& l, VARNOK_COEFFS::SectionState& r)
  {
    Split(s.w1, l.w1, r.w1);
    Split(s.w2, l.w2, r.w2);
  }

  static void Split(StereoLanes v, double& l, double& r)
  {
    l = v.Left();
    r = v.Right();
  }

  // Section k of a chain: its output, multiplied by norm[k] for sections 1 to
  // 3 (the next section's input), as the sum before that for section 4.
  static StereoLanes LowPassSection(Section& s, StereoLanes v, const Coefs& c, int k)
  {
    const StereoLanes w0 = v - c.norm[k] * (c.mid * s.w1 + c.back[k] * s.w2);
    const StereoLanes sum = (StereoLanes::Splat(2.0) * s.w1 + w0) + s.w2;
    s.w2 = s.w1;
    s.w1 = w0;
    return k < 3 ? c.norm[k] * sum : sum;
  }

  static StereoLanes HighPassSection(Section& s, StereoLanes v, const Coefs& c, int k)
  {
    const StereoLanes w0 = v - c.norm[k] * (c.mid * s.w1 + c.back[k] * s.w2);
    const StereoLanes sum = c.invTsq * s.w2 + (c.hpMid * s.w1 + c.invTsq * w0);
    s.w2 = s.w1;
    s.w1 = w0;
    return k < 3 ? c.norm[k] * sum : sum;
  }

  StereoLanes dcPole, dcGain;
  StereoLanes prevInput, prevDoubled;
  Section followChain[4];
  StereoLanes envelope, boostGain;
  StereoLanes highDc;
  Section highChain[4];
  StereoLanes lowDc;
  Section lowChain[4];
};
