#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/halfband/Downsampler2x.h"
#include "dsp/halfband/HalfbandCoefs.h"
#include "dsp/halfband/Upsampler2x.h"
#include "tests/dsp/tone.h"

namespace {

using halfband::Downsampler2x;
using halfband::Upsampler2x;

template <int N>
Upsampler2x<N> MakeUp(const double (&coefs)[N])
{
  Upsampler2x<N> f;
  f.set_coefs(coefs);
  return f;
}

template <int N>
Downsampler2x<N> MakeDown(const double (&coefs)[N])
{
  Downsampler2x<N> f;
  f.set_coefs(coefs);
  return f;
}

// The first two outputs of a unit impulse are the products of the even and of
// the odd coefficients, so any wrong digit in a set shows here.
TEST(Halfband, UpsamplerImpulseFromZeroState)
{
  struct Case
  {
    const char* stage;
    double out0, out1;
    void (*run)(double&, double&);
  } const cases[] = {
      {"x16",
       0.10717745346023573,
       0.5309143535450456,
       [](double& a, double& b) { MakeUp(halfband::kStage16xCoefs).process_sample(a, b, 1.0); }},
      {"x8",
       0.036052623445807175,
       0.24305119574153072,
       [](double& a, double& b) { MakeUp(halfband::kStage8xCoefs).process_sample(a, b, 1.0); }},
      {"x2",
       0.0037350102544424285,
       0.030255382075596245,
       [](double& a, double& b) { MakeUp(halfband::kStage2xCoefs).process_sample(a, b, 1.0); }},
  };
  for (const Case& c : cases)
  {
    double out0 = -1.0, out1 = -1.0;
    c.run(out0, out1);
    EXPECT_EQ(out0, c.out0) << c.stage;
    EXPECT_EQ(out1, c.out1) << c.stage;
  }
}

// The earlier input feeds the odd chain, the later one the even chain.
TEST(Halfband, DownsamplerFeedsEarlierSampleToOddChain)
{
  auto down = MakeDown(halfband::kStage16xCoefs);
  const double earlier[2] = {1.0, 0.0};
  EXPECT_EQ(down.process_sample(earlier), 0.2654571767725228);
  down.clear_buffers();
  const double later[2] = {0.0, 1.0};
  EXPECT_EQ(down.process_sample(later), 0.053588726730117865);
}

// A constant settles to itself at every output of every stage, both directions.
template <int N>
void ExpectConstantSettles(const double (&coefs)[N], const char* stage)
{
  const double level = 0.75;
  auto up = MakeUp(coefs);
  auto down = MakeDown(coefs);
  double a = 0.0, b = 0.0, d = 0.0;
  for (int i = 0; i < 4000; ++i)
  {
    up.process_sample(a, b, level);
    const double pair[2] = {level, level};
    d = down.process_sample(pair);
  }
  EXPECT_NEAR(a, level, 1e-12) << stage;
  EXPECT_NEAR(b, level, 1e-12) << stage;
  EXPECT_NEAR(d, level, 1e-12) << stage;
}

TEST(Halfband, ConstantInputSettlesToSameConstant)
{
  ExpectConstantSettles(halfband::kStage2xCoefs, "x2");
  ExpectConstantSettles(halfband::kStage4xCoefs, "x4");
  ExpectConstantSettles(halfband::kStage8xCoefs, "x8");
  ExpectConstantSettles(halfband::kStage16xCoefs, "x16");
}

// As filters: a tone at the top of the audio band (20 kHz at 44.1 kHz, scaled to
// each stage's rate) passes at unity, its mirror image above the stage's input
// Nyquist is removed by the up-sampler, and a tone at that image frequency is
// not folded back by the down-sampler.
template <int N>
void ExpectHalfbandResponse(const double (&coefs)[N], int stage)
{
  const std::size_t window = 8192;
  const std::size_t settle = 4096;
  // cycles per input sample, a whole number of periods in the window
  const double tone = std::round(20000.0 / 44100.0 / (stage / 2) * window) / window;

  auto up = MakeUp(coefs);
  std::vector<double> upOut;
  for (std::size_t i = 0; i < settle + window; ++i)
  {
    double a, b;
    up.process_sample(a, b, std::sin(2.0 * dsptest::kPi * tone * static_cast<double>(i)));
    upOut.push_back(a);
    upOut.push_back(b);
  }
  const double pass = dsptest::ToneAmplitude(upOut, tone / 2, 2 * settle, 2 * window);
  const double image = dsptest::ToneAmplitude(upOut, (1.0 - tone) / 2, 2 * settle, 2 * window);
  EXPECT_NEAR(pass, 1.0, 1e-4) << "x" << stage;
  EXPECT_LT(dsptest::ToDb(image), -100.0) << "x" << stage;

  auto down = MakeDown(coefs);
  std::vector<double> downOut;
  const double high = (1.0 - tone) / 2;  // cycles per down-sampler input sample
  for (std::size_t i = 0; i < settle + window; ++i)
  {
    const double pair[2] = {std::sin(2.0 * dsptest::kPi * high * static_cast<double>(2 * i)),
                            std::sin(2.0 * dsptest::kPi * high * static_cast<double>(2 * i + 1))};
    downOut.push_back(down.process_sample(pair));
  }
  EXPECT_LT(dsptest::ToDb(dsptest::ToneAmplitude(downOut, tone, settle, window)), -100.0) << "x" << stage;
}

TEST(Halfband, RemovesImagesAndAliasesAcrossTheAudioBand)
{
  ExpectHalfbandResponse(halfband::kStage2xCoefs, 2);
  ExpectHalfbandResponse(halfband::kStage4xCoefs, 4);
  ExpectHalfbandResponse(halfband::kStage8xCoefs, 8);
  ExpectHalfbandResponse(halfband::kStage16xCoefs, 16);
}

// Blocks run sample by sample in order: same numbers as single calls.
TEST(Halfband, BlockMatchesSampleBySample)
{
  const double input[6] = {0.3, -1.2, 0.8, 0.0, 2.5, -0.4};

  auto upBlock = MakeUp(halfband::kStage4xCoefs);
  auto upSingle = MakeUp(halfband::kStage4xCoefs);
  double blockOut[12];
  upBlock.process_block(blockOut, input, 6);
  for (int i = 0; i < 6; ++i)
  {
    double a, b;
    upSingle.process_sample(a, b, input[i]);
    EXPECT_EQ(blockOut[2 * i], a) << i;
    EXPECT_EQ(blockOut[2 * i + 1], b) << i;
  }

  auto downBlock = MakeDown(halfband::kStage4xCoefs);
  auto downSingle = MakeDown(halfband::kStage4xCoefs);
  double downOut[3];
  downBlock.process_block(downOut, input, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(downOut[i], downSingle.process_sample(input + 2 * i)) << i;
}

// Clearing forgets the signal but keeps the coefficients.
TEST(Halfband, ClearBuffersRestoresZeroState)
{
  auto up = MakeUp(halfband::kStage8xCoefs);
  auto down = MakeDown(halfband::kStage8xCoefs);
  double a, b;
  for (int i = 0; i < 10; ++i)
  {
    up.process_sample(a, b, 1.0 + i);
    const double pair[2] = {1.0, -2.0};
    down.process_sample(pair);
  }
  up.clear_buffers();
  down.clear_buffers();

  up.process_sample(a, b, 1.0);
  EXPECT_EQ(a, 0.036052623445807175);
  EXPECT_EQ(b, 0.24305119574153072);
  auto fresh = MakeDown(halfband::kStage8xCoefs);
  const double pair[2] = {1.0, 0.5};
  EXPECT_EQ(down.process_sample(pair), fresh.process_sample(pair));
}

// Within a chain a section's input is the output of the section before it
// (j - 2), so its previous input equals that section's previous output, bit
// for bit, after every call, through a non-finite state and after a clear:
// the four-lane cascade keeps only the outputs and relies on this.
template <template <int, class> class Filter, int N>
void ExpectPreviousInputsAreTheChainsPreviousOutputs(const double (&coefs)[N], const char* stage)
{
  Filter<N, double> f;
  f.set_coefs(coefs);
  const double inf = std::numeric_limits<double>::infinity();
  const double input[] = {0.3, -1.2, 0.8, 0.0, -0.0, 2.5, -0.4, 1e300, -1e300, 7.0, inf, 0.5, -inf, 0.25};
  const int clearAfter = 11;  // the state is NaN from the infinity on
  auto expectChained = [&](const char* after, int i) {
    for (int j = 2; j < N; ++j)
      ASSERT_EQ(std::memcmp(&f.prevIn[j], &f.prevOut[j - 2], sizeof(double)), 0)
          << stage << " section " << j << " after " << after << " " << i;
  };
  for (int i = 0; i < int(std::size(input)); ++i)
  {
    if constexpr (requires(double a) { f.process_sample(a, a, a); })
    {
      double a, b;
      f.process_sample(a, b, input[i]);
    }
    else
    {
      const double pair[2] = {input[i], -0.5 * input[i]};
      f.process_sample(pair);
    }
    expectChained("input", i);
    if (i == clearAfter)
    {
      f.clear_buffers();
      expectChained("the clear after input", i);
    }
  }
}

// The stages with more than one section per chain.
TEST(Halfband, SectionsPreviousInputIsThePreviousOutputOfTheOneBefore)
{
  ExpectPreviousInputsAreTheChainsPreviousOutputs<Upsampler2x>(halfband::kStage2xCoefs, "up x2");
  ExpectPreviousInputsAreTheChainsPreviousOutputs<Upsampler2x>(halfband::kStage4xCoefs, "up x4");
  ExpectPreviousInputsAreTheChainsPreviousOutputs<Upsampler2x>(halfband::kStage8xCoefs, "up x8");
  ExpectPreviousInputsAreTheChainsPreviousOutputs<Downsampler2x>(halfband::kStage2xCoefs, "down x2");
  ExpectPreviousInputsAreTheChainsPreviousOutputs<Downsampler2x>(halfband::kStage4xCoefs, "down x4");
  ExpectPreviousInputsAreTheChainsPreviousOutputs<Downsampler2x>(halfband::kStage8xCoefs, "down x8");
}

}  // namespace
