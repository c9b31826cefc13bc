#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/VARNOK_COEFFS.h"
#include "tests/dsp/tone.h"

namespace {

using dsptest::kPi;
using dsptest::ToDb;
using dsptest::ToneAmplitude;

// Steady-state gain in dB of one eighth-order chain taken alone, for a tone in
// hertz. One second to settle, one second (a whole number of periods of any
// integer frequency) to measure. The audio runs at audioRate when it differs
// from the rate given to Calc.
double ChainGainDb(double rate, double corner, double toneHz, bool highPass, double audioRate = 0.0)
{
  VARNOK_COEFFS bank;
  bank.Calc(rate);
  if (audioRate > 0.0) rate = audioRate;
  const VARNOK_COEFFS::ChainCoefs c = bank.CornerCoefs(corner);
  VARNOK_COEFFS::SectionState chain[4];
  const std::size_t second = static_cast<std::size_t>(rate);
  std::vector<double> out;
  for (std::size_t i = 0; i < 2 * second; ++i)
  {
    const double x = std::sin(2.0 * kPi * toneHz / rate * static_cast<double>(i));
    const double sum = highPass ? VARNOK_COEFFS::RunHighPass(chain, x, c) : VARNOK_COEFFS::RunLowPass(chain, x, c);
    out.push_back(c.norm[3] * sum);
  }
  return ToDb(ToneAmplitude(out, toneHz / rate, second, second));
}

// Butterworth, eighth order: -3.01 dB at the corner, about 48 dB per octave
// beyond it, for each chain and the corners the plug-in offers.
TEST(FilterBankChains, ButterworthCornerAndSlope)
{
  const double butterworthOctave = -10.0 * std::log10(1.0 + std::pow(2.0, 16));  // -48.16 dB
  struct Case
  {
    double rate, corner;
  } const cases[] = {{44100.0, 60.0}, {44100.0, 120.0}, {44100.0, 180.0}, {48000.0, 60.0}, {48000.0, 180.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " corner " << c.corner);
    EXPECT_NEAR(ChainGainDb(c.rate, c.corner, c.corner, false), -3.0103, 0.01);
    EXPECT_NEAR(ChainGainDb(c.rate, c.corner, c.corner, true), -3.0103, 0.01);

    const double lpOne = ChainGainDb(c.rate, c.corner, 2.0 * c.corner, false);
    const double lpTwo = ChainGainDb(c.rate, c.corner, 4.0 * c.corner, false);
    EXPECT_NEAR(lpOne, butterworthOctave, 0.3);
    EXPECT_NEAR(lpTwo - lpOne, -48.16, 0.3);

    const double hpOne = ChainGainDb(c.rate, c.corner, c.corner / 2.0, true);
    const double hpTwo = ChainGainDb(c.rate, c.corner, c.corner / 4.0, true);
    EXPECT_NEAR(hpOne, butterworthOctave, 0.3);
    EXPECT_NEAR(hpTwo - hpOne, -48.16, 0.3);
  }
}

// Runs the whole bank on a tone; returns the amplitudes of the full output and of
// the output without the boost branch (out - boostGain * envelope).
struct BankTone
{
  double full;
  double withoutBoost;
  double meanEnvelope;
};

BankTone RunBankTone(double rate, double corner, double boostDb, double toneHz, double amplitude)
{
  VARNOK_COEFFS bank;
  const std::size_t second = static_cast<std::size_t>(rate);
  std::vector<double> full, withoutBoost;
  double envelopeSum = 0.0;
  for (std::size_t i = 0; i < 2 * second; ++i)
  {
    bank.Calc(rate);
    const double x = amplitude * std::sin(2.0 * kPi * toneHz / rate * static_cast<double>(i));
    const double out = bank.Process(x, corner, boostDb);
    full.push_back(out);
    withoutBoost.push_back(out - bank.boostGain * bank.envelope);
    if (i >= second) envelopeSum += bank.envelope;
  }
  return {ToneAmplitude(full, toneHz / rate, second, second) / amplitude,
          ToneAmplitude(withoutBoost, toneHz / rate, second, second) / amplitude,
          envelopeSum / static_cast<double>(second)};
}

// Well above the corner only the high branch carries the tone, at unity.
TEST(FilterBank, HighBandPassesAtUnityAndLowBranchesStaySilent)
{
  const BankTone t = RunBankTone(44100.0, 60.0, 0.0, 1000.0, 0.5);
  EXPECT_NEAR(t.full, 1.0, 1e-3);
  EXPECT_NEAR(t.withoutBoost, 1.0, 1e-3);
  EXPECT_LT(ToDb(std::fabs(t.full - t.withoutBoost) + 1e-300), -90.0);
  EXPECT_LT(ChainGainDb(44100.0, 60.0, 1000.0, false), -150.0);
}

// Two octaves below the corner the low branch returns the band at +6 dB; only
// the DC blocker in front of it takes a little off (its pole, about
// 1 - 2 * dcCoef, puts its -3 dB point near 20 Hz).
TEST(FilterBank, LowBandComesBackSixDecibelsLouder)
{
  const double rate = 44100.0, corner = 180.0, tone = 45.0;
  VARNOK_COEFFS bank;
  bank.Calc(rate);
  // DC blocker y = (y' * pole + (x - x')) * gain: H(z) = gain (1 - z^-1) / (1 - gain pole z^-1)
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * tone / rate);
  const double blocker = std::abs(bank.dcGain * (1.0 - z1) / (1.0 - bank.dcGain * bank.dcPole * z1));
  ASSERT_GT(blocker, 0.85);

  const BankTone t = RunBankTone(rate, corner, 0.0, tone, 0.1);
  EXPECT_NEAR(ToDb(t.withoutBoost), ToDb(2.0 * blocker), 0.02);
}

// The follower rises with 0.03 and falls with 0.015, so on a zero-mean tone it
// sits above zero on average; it follows the signed band and does not rectify
// (a rectifying one would average several times more).
TEST(FilterBank, FollowerRisesFasterThanItFalls)
{
  const double amplitude = 0.1;  // the doubled band peaks near 0.2
  const BankTone t = RunBankTone(44100.0, 180.0, 0.0, 100.0, amplitude);
  EXPECT_GT(t.meanEnvelope, 0.0);
  EXPECT_LT(t.meanEnvelope, 0.05);
}

// A constant: the DC-blocked branches die away, the boost branch settles at
// boostGain * 2 * constant. The low-pass DC gain misses 1 slightly because T^2
// is formed in single precision (about +0.3 % at 60 Hz), hence the tolerance.
TEST(FilterBank, ConstantInputLeavesOnlyBoostBranch)
{
  const double level = 0.25;
  for (double corner : {60.0, 180.0})
  {
    VARNOK_COEFFS bank;
    double out = 0.0;
    for (int i = 0; i < 100000; ++i)
    {
      bank.Calc(44100.0);
      out = bank.Process(level, corner, 0.0);
    }
    EXPECT_NEAR(out - bank.boostGain * bank.envelope, 0.0, 1e-9) << corner;
    EXPECT_NEAR(out, bank.boostGain * 2.0 * level, 2.0 * level * 5e-3) << corner;
  }
}

TEST(FilterBank, BoostGainStartsAtZeroAndSettlesAtBoostDecibels)
{
  struct Case
  {
    double boostDb;
    double afterFirstCall;
    double settled;
  } const cases[] = {
      {-16.0, 0.0010000000000000009 * std::pow(10.0, -0.8), 0.15848931924611134},
      {0.0, 0.0010000000000000009, 1.0},
      {32.0, 0.0010000000000000009 * std::pow(10.0, 1.6), 39.810717055349734},
  };
  for (const Case& c : cases)
  {
    VARNOK_COEFFS bank;
    EXPECT_EQ(bank.boostGain, 0.0);
    bank.Calc(44100.0);
    bank.Process(0.1, 60.0, c.boostDb);
    EXPECT_EQ(bank.boostGain, c.afterFirstCall) << c.boostDb;
    for (int i = 1; i < 40000; ++i)
    {
      bank.Calc(44100.0);
      bank.Process(0.1, 60.0, c.boostDb);
    }
    EXPECT_NEAR(bank.boostGain, c.settled, c.settled * 1e-9) << c.boostDb;
  }
}

TEST(FilterBank, SampleRateIsTruncatedAndClamped)
{
  struct Case
  {
    double rate;
    double clamped;
  } const cases[] = {
      {44100.0, 44100.0},
      {44100.9, 44100.0},
      {192000.0, 192000.0},
      {192000.5, 192000.0},
      {384000.0, 192000.0},
      {1e300, 192000.0},
      {std::numeric_limits<double>::infinity(), 192000.0},
      {0.5, 1.0},
      {-48000.0, 1.0},
      {std::numeric_limits<double>::quiet_NaN(), 1.0},
  };
  for (const Case& c : cases)
  {
    VARNOK_COEFFS bank;
    bank.Calc(c.rate);
    EXPECT_EQ(bank.clampedRate, c.clamped) << c.rate;
    EXPECT_EQ(bank.piOverRate, 3.141592653589793 / c.clamped) << c.rate;
  }
}

// A clamped rate sounds exactly like the rate it is clamped to: at 384000 every
// corner (the DC blockers' too) lies at twice its nominal frequency.
TEST(FilterBank, ClampedRateProcessesLikeItsLimit)
{
  VARNOK_COEFFS high, limit;
  for (int i = 0; i < 2000; ++i)
  {
    const double x = std::sin(0.01 * i) + 0.3;
    high.Calc(384000.0);
    limit.Calc(192000.0);
    ASSERT_EQ(high.Process(x, 100.0, 6.0), limit.Process(x, 100.0, 6.0)) << i;
  }
  EXPECT_NEAR(ChainGainDb(384000.0, 60.0, 120.0, true, 384000.0), -3.0103, 0.02);
  EXPECT_NEAR(ChainGainDb(384000.0, 60.0, 120.0, false, 384000.0), -3.0103, 0.02);
}

// The bank's digits are part of the product's sound (saved projects must render
// the same), so a run with a gliding corner and boost is pinned sample-exact.
// Any change of evaluation order, of the single-precision T squared or of a
// constant moves these values.
TEST(FilterBank, ReferenceOutputIsBitExact)
{
  struct Pin
  {
    int sample;
    double output;
  } const pins[] = {
      {0, -0.48846859007900506},
      {1, -0.32107307876329494},
      {10, 0.23662375791948387},
      {100, 0.03532161319444016},
      {1000, 0.12867306007701337},
      {3999, -3.6319968672946921},
  };
  VARNOK_COEFFS bank;
  std::vector<double> out;
  for (int i = 0; i < 4000; ++i)
  {
    const double x = ((i * 37) % 200 - 100) / 250.0 + ((i / 300) % 2 ? 0.2 : -0.1);
    bank.Calc(44100.0);
    out.push_back(bank.Process(x, 60.0 + 120.0 * i / 4000.0, -16.0 + 48.0 * i / 4000.0));
  }
  for (const Pin& p : pins) EXPECT_EQ(out[p.sample], p.output) << "sample " << p.sample;
}

}  // namespace
