// Two VARNOK_COEFFS filter banks (channel 0 and channel 1) run side by side as
// the two lanes of StereoLanes. Each lane performs exactly the operations of
// VARNOK_COEFFS::CornerCoefs and ProcessWith for its channel, in the same
// order, so the numbers are the same. The states stay owned by the two banks:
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

  // VARNOK_COEFFS::ProcessWith on both lanes.
  StereoLanes Process(StereoLanes x, const Coefs& c, StereoLanes gainTarget)
  {
    const StereoLanes norm4 = c.norm[3];
    const StereoLanes u = x + x;

    const StereoLanes sFollow = RunLowPass(followChain, u, c);
    const StereoLanes low = norm4 * sFollow;
    const StereoLanes k =
      StereoLanes::SelectGreaterEqual(low, envelope, StereoLanes::Splat(0.03), StereoLanes::Splat(0.015));
    envelope = (k * sFollow) * norm4 + (StereoLanes::Splat(1.0) - k) * envelope;
    boostGain = boostGain * StereoLanes::Splat(0.999) + gainTarget * StereoLanes::Splat(0.0010000000000000009);

    highDc = (highDc * dcPole + (x - prevInput)) * dcGain;
    const StereoLanes sHigh = RunHighPass(highChain, highDc, c);

    lowDc = (dcPole * lowDc + (u - prevDoubled)) * dcGain;
    const StereoLanes sLow = RunLowPass(lowChain, lowDc, c);

    const StereoLanes out = (sHigh + sLow) * norm4 + boostGain * envelope;
    prevInput = x;
    prevDoubled = u;
    return out;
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

  static StereoLanes RunLowPass(Section (&chain)[4], StereoLanes v, const Coefs& c)
  {
    StereoLanes sum = StereoLanes::Splat(0.0);
    for (int k = 0; k < 4; ++k)
    {
      Section& s = chain[k];
      const StereoLanes w0 = v - c.norm[k] * (c.mid * s.w1 + c.back[k] * s.w2);
      sum = (StereoLanes::Splat(2.0) * s.w1 + w0) + s.w2;
      s.w2 = s.w1;
      s.w1 = w0;
      if (k < 3) v = c.norm[k] * sum;
    }
    return sum;
  }

  static StereoLanes RunHighPass(Section (&chain)[4], StereoLanes v, const Coefs& c)
  {
    StereoLanes sum = StereoLanes::Splat(0.0);
    for (int k = 0; k < 4; ++k)
    {
      Section& s = chain[k];
      const StereoLanes w0 = v - c.norm[k] * (c.mid * s.w1 + c.back[k] * s.w2);
      sum = c.invTsq * s.w2 + (c.hpMid * s.w1 + c.invTsq * w0);
      s.w2 = s.w1;
      s.w1 = w0;
      if (k < 3) v = c.norm[k] * sum;
    }
    return sum;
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
