// VARNOK_COEFFS, the low-end filter bank: its rate constants (Calc), corner
// coefficients and per-sample processing (Process). It splits the shaped
// signal at a corner frequency with eighth-order Butterworth low- and
// high-pass chains, returns the band below the corner at twice its level and
// adds a slowly following, boosted copy of the low band on top. One object
// per channel, called once per sample.
//
// Each step of the bank's maths (the corner coefficients, a section, the DC
// blockers, the follower, the boost gain, the output sum) is written once in
// FilterBankSteps, over its value type: VARNOK_COEFFS runs it on one plain
// double per sample, StereoFilterBank on both channels' lanes over a block.
// So this class is the bank's one-channel, sample-by-sample form (what the
// reference loop and the block tests compare the lanes with), not a second
// copy of the digits: the evaluation order and parenthesisation in the steps
// are what the product sounds like, and a saved project must give the same
// digits everywhere, so keep them.
#pragma once

#include <cmath>

#include "dsp/PowerOfTen.h"
#include "dsp/ScalarLane.h"

// A second-order section's intermediate value one and two samples back
// (direct form II).
template <class V>
struct FilterSection
{
  V w1{};
  V w2{};
};

// Coefficients shared by all three chains for one corner frequency.
template <class V>
struct CornerCoefsOf
{
  V norm[4];
  V back[4];
  V mid;
  V invTsq;
  V hpMid;
};

template <class V>
struct FilterBankSteps
{
  static constexpr int kSections = 4;

  // Section constants in chaining order (close to 2 cos((2k - 1) pi / 16); the
  // last three differ from the exact cosines in their final digits on purpose).
  static constexpr double kSectionA[kSections] = {
      1.9615705608064609, 1.66293922460509, 1.111140466039204, 0.39018064403225594};

  // T squared formed in 32-bit precision: T rounded to a float, squared in
  // float arithmetic, widened back.
  static double SquareInSingle(double T)
  {
    const float tSingle = static_cast<float>(T);
    const float tsqSingle = tSingle * tSingle;
    return static_cast<double>(tsqSingle);
  }

  // The coefficients for a corner frequency (piOverRate: pi over the clamped
  // rate). One tangent per lane.
  static CornerCoefsOf<V> CornerCoefs(V frequency, V piOverRate)
  {
    const V T = PerLane(frequency * piOverRate, [](double angle) { return std::tan(angle); });
    const V one(1.0);
    const V r = one / T;
    CornerCoefsOf<V> c;
    for (int k = 0; k < kSections; ++k)
    {
      const V a(kSectionA[k]);
      c.norm[k] = one / ((a + r) / T + one);
      c.back[k] = (r - a) / T + one;
    }
    const V Tsq = PerLane(T, SquareInSingle);
    c.invTsq = one / Tsq;
    c.mid = V(2.0) * (one - c.invTsq);
    c.hpMid = -(V(2.0) / Tsq);
    return c;
  }

  // A section's sum before its final multiplication by its norm: the
  // low-pass and the high-pass form, with section k's coefficients (norm[k],
  // back[k] and the shared ones). Each advances the section's state.
  static V LowPassSum(FilterSection<V>& s, V v, V norm, V mid, V back)
  {
    const V w0 = v - norm * (mid * s.w1 + back * s.w2);
    const V sum = (V(2.0) * s.w1 + w0) + s.w2;
    s.w2 = s.w1;
    s.w1 = w0;
    return sum;
  }

  static V HighPassSum(FilterSection<V>& s, V v, V norm, V mid, V back, V invTsq, V hpMid)
  {
    const V w0 = v - norm * (mid * s.w1 + back * s.w2);
    const V sum = invTsq * s.w2 + (hpMid * s.w1 + invTsq * w0);
    s.w2 = s.w1;
    s.w1 = w0;
    return sum;
  }

  static V LowPassSum(FilterSection<V>& s, V v, const CornerCoefsOf<V>& c, int k)
  {
    return LowPassSum(s, v, c.norm[k], c.mid, c.back[k]);
  }

  static V HighPassSum(FilterSection<V>& s, V v, const CornerCoefsOf<V>& c, int k)
  {
    return HighPassSum(s, v, c.norm[k], c.mid, c.back[k], c.invTsq, c.hpMid);
  }

  // What section k hands on: the next section's input (its sum times its
  // norm) for sections 1 to 3, the chain's sum itself for section 4.
  static V SectionOutput(V sum, V norm, int k) { return k < kSections - 1 ? norm * sum : sum; }
  static V SectionOutput(V sum, const CornerCoefsOf<V>& c, int k) { return SectionOutput(sum, c.norm[k], k); }

  // The first-order DC blockers of the high branch (fed with x) and of the
  // low branch (fed with the doubled input u); each returns the new state.
  static V HighDcBlock(V highDc, V x, V prevInput, V dcPole, V dcGain)
  {
    return (highDc * dcPole + (x - prevInput)) * dcGain;
  }

  static V LowDcBlock(V lowDc, V u, V prevDoubled, V dcPole, V dcGain)
  {
    return (dcPole * lowDc + (u - prevDoubled)) * dcGain;
  }

  // The boost branch after its chain: the asymmetric signed follower moves
  // toward the low band with 0.03 while it rises and 0.015 while it falls,
  // and the boost gain approaches its target by a factor of 0.999 per sample
  // (0.0010000000000000009 is 1 - 0.999 in double precision).
  static void Follow(V& envelope, V& boostGain, V sFollow, V norm4, V gainTarget)
  {
    const V low = norm4 * sFollow;
    const V k = SelectGreaterEqual(low, envelope, V(0.03), V(0.015));
    envelope = (k * sFollow) * norm4 + (V(1.0) - k) * envelope;
    boostGain = boostGain * V(0.999) + gainTarget * V(0.0010000000000000009);
  }

  // The bank's output from the three branches, with the follower and boost
  // gain just updated.
  static V Output(V sHigh, V sLow, V norm4, V boostGain, V envelope)
  {
    return (sHigh + sLow) * norm4 + boostGain * envelope;
  }
};

class VARNOK_COEFFS
{
public:
  using Steps = FilterBankSteps<double>;
  using SectionState = FilterSection<double>;
  using ChainCoefs = CornerCoefsOf<double>;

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
  double Process(double x, double frequency, double boostDb)
  {
    return ProcessWith(x, CornerCoefs(frequency), GainTarget(boostDb));
  }

  // Process with the corner's coefficients and the boost's gain target
  // already at hand: Process(x, f, b) is ProcessWith(x, CornerCoefs(f),
  // GainTarget(b)), to the last bit. Both are pure functions of their
  // argument (and the rate), so a caller may keep them while f and b stay.
  double ProcessWith(double x, const ChainCoefs& c, double gainTarget);

  // The coefficients for a corner frequency at the current rate. T squared is
  // formed in 32-bit precision.
  ChainCoefs CornerCoefs(double frequency) const { return Steps::CornerCoefs(frequency, piOverRate); }

  // The linear gain the boost gain approaches: 10^(boostDb / 20), with
  // std::pow's bits.
  static double GainTarget(double boostDb) { return PowerOfTen(GainTargetExponent(boostDb)); }
  static double GainTargetExponent(double boostDb) { return boostDb * 0.05; }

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
  for (int k = 0; k < Steps::kSections; ++k) v = Steps::SectionOutput(Steps::LowPassSum(chain[k], v, c, k), c, k);
  return v;
}

inline double VARNOK_COEFFS::RunHighPass(SectionState (&chain)[4], double v, const ChainCoefs& c)
{
  for (int k = 0; k < Steps::kSections; ++k) v = Steps::SectionOutput(Steps::HighPassSum(chain[k], v, c, k), c, k);
  return v;
}

inline double VARNOK_COEFFS::ProcessWith(double x, const ChainCoefs& c, double gainTarget)
{
  const double norm4 = c.norm[3];
  const double u = x + x;

  // Boost branch: low band without DC blocker, asymmetric signed follower.
  const double sFollow = RunLowPass(followChain, u, c);
  Steps::Follow(envelope, boostGain, sFollow, norm4, gainTarget);

  // High branch.
  highDc = Steps::HighDcBlock(highDc, x, prevInput, dcPole, dcGain);
  const double sHigh = RunHighPass(highChain, highDc, c);

  // Low branch, fed with the doubled input.
  lowDc = Steps::LowDcBlock(lowDc, u, prevDoubled, dcPole, dcGain);
  const double sLow = RunLowPass(lowChain, lowDc, c);

  prevInput = x;
  prevDoubled = u;
  return Steps::Output(sHigh, sLow, norm4, boostGain, envelope);
}
