// The low-end filter bank: splits the shaped signal at a corner frequency with
// eighth-order Butterworth low- and high-pass chains, returns the band below
// the corner at twice its level and adds a slowly following, boosted copy of
// the low band on top. One object per channel, called once per sample.
//
// The evaluation order and parenthesisation below are what the product sounds
// like; a saved project must give the same digits everywhere, so keep them.
#pragma once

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
  static constexpr double kSectionA[4] = {1.9615705608064609, 1.66293922460509, 1.111140466039204,
                                          0.39018064403225594};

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

  // The coefficients for a corner frequency at the current rate. T squared is
  // formed in 32-bit precision.
  ChainCoefs CornerCoefs(double frequency) const;

  // Each runs sections 1..4 on v and advances their state; the result is
  // section 4's sum before its final multiplication by norm[3].
  static double RunLowPass(SectionState (&chain)[4], double v, const ChainCoefs& c);
  static double RunHighPass(SectionState (&chain)[4], double v, const ChainCoefs& c);
};
