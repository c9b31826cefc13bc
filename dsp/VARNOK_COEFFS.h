// Despite its name, this file holds the whole filter bank: coefficients (Calc) and per-sample processing (Process).
// The low-end filter bank: splits the shaped signal at a corner frequency with
// eighth-order Butterworth low- and high-pass chains, returns the band below
// the corner at twice its level and adds a slowly following, boosted copy of
// the low band on top. One object per channel, called once per sample.
//
// The evaluation order and parenthesisation below are what the product sounds
// like; a saved project must give the same digits everywhere, so keep them.
#pragma once

#include <cmath>

class VARNOK_COEFFS
{
public:
  // A second-order section's intermediate value one and two samples back
  // (direct form II).
  struct SectionState
  {
    double w1 = 0.0;
    double w2 = 0.0;
  };

  // Coefficients shared by all three chains for one corner frequency.
  struct ChainCoefs
  {
    double norm[4];
    double back[4];
    double mid;
    double invTsq;
    double hpMid;
  };

  // Section constants in chaining order (close to 2 cos((2k - 1) pi / 16); the
  // last three differ from the exact cosines in their final digits on purpose).
  static constexpr double kSectionA[4] = {1.9615705608064609, 1.66293922460509, 1.111140466039204, 0.39018064403225594};

  // Rate-dependent constants, written by Calc.
  double clampedRate = 0.0;
  double piOverRate = 0.0;
  double dcCoef = 0.0;
  double dcGain = 0.0;
  double dcPole = 0.0;

  // State: zero at construction and never cleared afterwards.
  double prevInput = 0.0;
  double prevDoubled = 0.0;
  SectionState followChain[4];
  double envelope = 0.0;
  double boostGain = 0.0;
  double highDc = 0.0;
  SectionState highChain[4];
  double lowDc = 0.0;
  SectionState lowChain[4];

  // The rate is truncated to an integer and limited to 1..192000 (a NaN rate
  // counts as 1).
  void Calc(double sampleRate);

  // x: shaped sample; frequency: corner in hertz (above 0, below half the
  // rate); boostDb: boost in decibels. Returns the output sample.
  double Process(double x, double frequency, double boostDb);

  // Process with the corner's coefficients and the boost's gain target
  // already at hand: Process(x, f, b) is ProcessWith(x, CornerCoefs(f),
  // GainTarget(b)), to the last bit. Both are pure functions of their
  // argument (and the rate), so a caller may keep them while f and b stay.
  double ProcessWith(double x, const ChainCoefs& c, double gainTarget);

  // The coefficients for a corner frequency at the current rate. T squared is
  // formed in 32-bit precision.
  ChainCoefs CornerCoefs(double frequency) const;

  // The linear gain the boost gain approaches: 10^(boostDb / 20).
  static double GainTarget(double boostDb) { return std::pow(10.0, boostDb * 0.05); }

  // Each runs sections 1..4 on v and advances their state; the result is
  // section 4's sum before its final multiplication by norm[3].
  static double RunLowPass(SectionState (&chain)[4], double v, const ChainCoefs& c);
  static double RunHighPass(SectionState (&chain)[4], double v, const ChainCoefs& c);
};

// A section's state is read only by that section, so shifting it right after
// its output is formed gives the same numbers as shifting all of them at the
// end of the call.
inline double VARNOK_COEFFS::RunLowPass(SectionState (&chain)[4], double v, const ChainCoefs& c)
{
  double sum = 0.0;
  for (int k = 0; k < 4; ++k)
  {
    SectionState& s = chain[k];
    const double w0 = v - c.norm[k] * (c.mid * s.w1 + c.back[k] * s.w2);
    sum = (2.0 * s.w1 + w0) + s.w2;
    s.w2 = s.w1;
    s.w1 = w0;
    if (k < 3) v = c.norm[k] * sum;
  }
  return sum;
}

inline double VARNOK_COEFFS::RunHighPass(SectionState (&chain)[4], double v, const ChainCoefs& c)
{
  double sum = 0.0;
  for (int k = 0; k < 4; ++k)
  {
    SectionState& s = chain[k];
    const double w0 = v - c.norm[k] * (c.mid * s.w1 + c.back[k] * s.w2);
    sum = c.invTsq * s.w2 + (c.hpMid * s.w1 + c.invTsq * w0);
    s.w2 = s.w1;
    s.w1 = w0;
    if (k < 3) v = c.norm[k] * sum;
  }
  return sum;
}

inline double VARNOK_COEFFS::ProcessWith(double x, const ChainCoefs& c, double gainTarget)
{
  const double norm4 = c.norm[3];

  const double u = x + x;

  // Boost branch: low band without DC blocker, asymmetric signed follower.
  const double sFollow = RunLowPass(followChain, u, c);
  const double low = norm4 * sFollow;
  const double k = (low >= envelope) ? 0.03 : 0.015;
  envelope = (k * sFollow) * norm4 + (1.0 - k) * envelope;
  boostGain = boostGain * 0.999 + gainTarget * 0.0010000000000000009;

  // High branch.
  highDc = (highDc * dcPole + (x - prevInput)) * dcGain;
  const double sHigh = RunHighPass(highChain, highDc, c);

  // Low branch, fed with the doubled input.
  lowDc = (dcPole * lowDc + (u - prevDoubled)) * dcGain;
  const double sLow = RunLowPass(lowChain, lowDc, c);

  const double out = (sHigh + sLow) * norm4 + boostGain * envelope;

  prevInput = x;
  prevDoubled = u;
  return out;
}
