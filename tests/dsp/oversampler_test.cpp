#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/halfband/Oversampler.h"
#include "dsp/tapecolor_table.h"

namespace {

using OS = OverSampler<double>;

// The per-sample function must be a function object: an empty std::function or
// a null function pointer cannot reach Process.
static_assert(SampleFunction<ShapeSampleFn, double>);
static_assert(SampleFunction<decltype([](double v) { return v; }), double>);
static_assert(!SampleFunction<std::function<double(double)>, double>);
static_assert(!SampleFunction<double (*)(double), double>);
static_assert(!SampleFunction<double (&)(double), double>);
static_assert(!SampleFunction<decltype([](const char*) { return 0.0; }), double>);

constexpr auto kIdentity = [](double v) { return v; };

// The same stages wired by hand, one sample call at a time, as the reference
// for Process.
struct ReferenceCascade
{
  halfband::Upsampler2x<12> up2;
  halfband::Upsampler2x<4> up4;
  halfband::Upsampler2x<3> up8;
  halfband::Upsampler2x<2> up16;
  halfband::Downsampler2x<12> down2;
  halfband::Downsampler2x<4> down4;
  halfband::Downsampler2x<3> down8;
  halfband::Downsampler2x<2> down16;

  ReferenceCascade()
  {
    up2.set_coefs(halfband::kStage2xCoefs);
    up4.set_coefs(halfband::kStage4xCoefs);
    up8.set_coefs(halfband::kStage8xCoefs);
    up16.set_coefs(halfband::kStage16xCoefs);
    down2.set_coefs(halfband::kStage2xCoefs);
    down4.set_coefs(halfband::kStage4xCoefs);
    down8.set_coefs(halfband::kStage8xCoefs);
    down16.set_coefs(halfband::kStage16xCoefs);
  }

  template <class F>
  double Run(int stages, double x, F f)
  {
    double r2[2], r4[4], r8[8], r16[16];
    up2.process_sample(r2[0], r2[1], x);
    double* top = r2;
    if (stages >= 2)
    {
      for (int i = 0; i < 2; ++i) up4.process_sample(r4[2 * i], r4[2 * i + 1], r2[i]);
      top = r4;
    }
    if (stages >= 3)
    {
      for (int i = 0; i < 4; ++i) up8.process_sample(r8[2 * i], r8[2 * i + 1], r4[i]);
      top = r8;
    }
    if (stages >= 4)
    {
      for (int i = 0; i < 8; ++i) up16.process_sample(r16[2 * i], r16[2 * i + 1], r8[i]);
      top = r16;
    }
    const int n = 1 << stages;
    for (int i = 0; i < n; ++i) top[i] = f(top[i]);
    if (stages >= 4)
      for (int i = 0; i < 8; ++i) r8[i] = down16.process_sample(r16 + 2 * i);
    if (stages >= 3)
      for (int i = 0; i < 4; ++i) r4[i] = down8.process_sample(r8 + 2 * i);
    if (stages >= 2)
      for (int i = 0; i < 2; ++i) r2[i] = down4.process_sample(r4 + 2 * i);
    return down2.process_sample(r2);
  }
};

double TestSignal(int i)
{
  return 3.0 * std::sin(0.37 * i) + 0.5 * std::cos(2.1 * i);
}

// Every factor that runs a cascade gives exactly the hand-wired stages, with
// the shaper in the middle; a factor given at construction works the same.
TEST(OverSampler, MatchesHandWiredCascadeAtEveryFactor)
{
  for (int stages = 1; stages <= 4; ++stages)
  {
    const OS::EFactor f = static_cast<OS::EFactor>(stages);
    OS switched;
    switched.SetFactor(f);
    OS constructed(f, true, 1);
    ReferenceCascade ref;
    EXPECT_EQ(switched.rate, 1 << stages);
    EXPECT_EQ(constructed.rate, 1 << stages);
    for (int i = 0; i < 300; ++i)
    {
      const double x = TestSignal(i);
      const double expected = ref.Run(stages, x, ShapeSample);
      ASSERT_EQ(switched.Process(x, ShapeSampleFn{}), expected) << "factor " << stages << " sample " << i;
      ASSERT_EQ(constructed.Process(x, ShapeSampleFn{}), expected) << "factor " << stages << " sample " << i;
    }
  }
}

// Without a cascade the function is called once on the input, unfiltered.
TEST(OverSampler, PassThroughRatesCallFunctionOnce)
{
  struct Case
  {
    int factor;
    int rate;
  } const cases[] = {{0, 1}, {5, 32}, {6, 64}, {-1, 0}, {40, 0}};
  for (const Case& c : cases)
  {
    OS os;
    os.SetFactor(static_cast<OS::EFactor>(c.factor));
    EXPECT_EQ(os.rate, c.rate) << c.factor;
    for (double x : {0.3, -7.0, 1e-10})
    {
      int calls = 0;
      const double out = os.Process(x, [&](double v) {
        ++calls;
        return ShapeSample(v);
      });
      EXPECT_EQ(out, ShapeSample(x)) << c.factor;
      EXPECT_EQ(calls, 1) << c.factor;
    }
  }
}

// At 16x the function sees sixteen values per host sample, in time order: the
// 16x up-sampled signal.
TEST(OverSampler, FunctionSeesSixteenSubSamplesInTimeOrder)
{
  OS os;
  os.SetFactor(OS::kFactor16x);
  ReferenceCascade ref;
  for (int i = 0; i < 20; ++i)
  {
    std::vector<double> seen, expected;
    os.Process(TestSignal(i), [&](double v) {
      seen.push_back(v);
      return v;
    });
    ref.Run(4, TestSignal(i), [&](double v) {
      expected.push_back(v);
      return v;
    });
    ASSERT_EQ(seen.size(), 16u);
    EXPECT_EQ(seen, expected) << "sample " << i;
  }
}

TEST(OverSampler, ImpulseAndConstantThroughIdentity)
{
  OS os;
  os.SetFactor(OS::kFactor16x);
  std::vector<double> impulse;
  for (int i = 0; i < 64; ++i) impulse.push_back(os.Process(i == 0 ? 1.0 : 0.0, kIdentity));
  int peak = 0;
  for (int i = 1; i < 64; ++i)
    if (impulse[i] > impulse[peak]) peak = i;
  EXPECT_EQ(peak, 6);
  EXPECT_NEAR(impulse[6], 0.592, 0.001);

  OS constant;
  constant.SetFactor(OS::kFactor16x);
  double out = 0.0;
  for (int i = 0; i < 1000; ++i) out = constant.Process(0.8, kIdentity);
  EXPECT_NEAR(out, 0.8, 1.5e-6);

  // The lower factors settle too (the 8x cascade a little more slowly).
  for (int stages = 1; stages <= 3; ++stages)
  {
    OS c;
    c.SetFactor(static_cast<OS::EFactor>(stages));
    for (int i = 0; i < 2000; ++i) out = c.Process(0.8, kIdentity);
    EXPECT_NEAR(out, 0.8, 1.5e-6) << "factor " << stages;
  }
}

// Setting the factor it has keeps the filter state; a change (and Reset) clears
// it, so the cascade restarts from silence.
TEST(OverSampler, OnlyAFactorChangeOrResetClearsState)
{
  auto warm = [](OS& os, ReferenceCascade& ref) {
    for (int i = 0; i < 50; ++i)
    {
      os.Process(TestSignal(i), kIdentity);
      ref.Run(4, TestSignal(i), kIdentity);
    }
  };

  OS os;
  os.SetFactor(OS::kFactor16x);
  ReferenceCascade continuing;
  warm(os, continuing);
  os.SetFactor(OS::kFactor16x);
  EXPECT_EQ(os.Process(0.5, kIdentity), continuing.Run(4, 0.5, kIdentity));

  os.SetFactor(OS::kFactor1x);
  os.SetFactor(OS::kFactor16x);
  ReferenceCascade fresh;
  EXPECT_EQ(os.Process(0.5, kIdentity), fresh.Run(4, 0.5, kIdentity));

  ReferenceCascade again;
  warm(os, again);
  os.Reset(1024);
  ReferenceCascade fresh2;
  EXPECT_EQ(os.Process(0.5, kIdentity), fresh2.Run(4, 0.5, kIdentity));
}

// Only the stages in use advance; at 4x the 8x and 16x filters stay silent.
TEST(OverSampler, UnusedStagesKeepTheirState)
{
  OS os;
  os.SetFactor(OS::kFactor4x);
  for (int i = 0; i < 20; ++i) os.Process(TestSignal(i), kIdentity);
  for (double v : os.UpSampler<2>()->prevOut) EXPECT_EQ(v, 0.0);
  for (double v : os.DownSampler<3>()->prevOut) EXPECT_EQ(v, 0.0);
  double moved = 0.0;
  for (double v : os.UpSampler<1>()->prevOut) moved += std::fabs(v);
  EXPECT_GT(moved, 0.0);
}

TEST(OverSampler, BuffersAreSizedByBlockAndChannels)
{
  struct Case
  {
    bool blockProcessing;
    int channels;
    int blockSize;
    int perRate;  // entries per unit of rate
  } const cases[] = {
      {true, 1, 1024, 1024},
      {false, 1, 1024, 1},
      {true, 2, 1024, 2048},
      {true, 1, 0, 1},
      {true, 1, -5, 1},
  };
  for (const Case& c : cases)
  {
    OS os(OS::kFactor1x, c.blockProcessing, c.channels);
    os.Reset(c.blockSize);
    for (int s = 0; s < OS::kNumStages; ++s)
    {
      EXPECT_EQ(os.upBuffers[s].GetSize(), (2 << s) * c.perRate) << s;
      EXPECT_EQ(os.downBuffers[s].GetSize(), (2 << s) * c.perRate) << s;
    }
    EXPECT_EQ(halfband::StageOf<3>(os.upSamplers).GetSize(), c.channels);
    EXPECT_EQ(halfband::StageOf<0>(os.downSamplers).GetSize(), c.channels);
    EXPECT_TRUE(os.cascadeReady);
  }
}

// Buffers that cannot be had: a size too large to allocate leaves the old
// buffers in place and the cascade keeps working; with no filters at all the
// cascade is skipped and the function is called once, unfiltered.
TEST(OverSampler, MissingStorageNeverOverrunsBuffers)
{
  OS os;
  os.SetFactor(OS::kFactor16x);
  os.Reset(1 << 28);
  EXPECT_EQ(os.upBuffers[3].GetSize(), 16 * 1024);
  ASSERT_TRUE(os.cascadeReady);
  ReferenceCascade ref;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(os.Process(TestSignal(i), kIdentity), ref.Run(4, TestSignal(i), kIdentity));

  OS none(OS::kFactor16x, true, 0);
  EXPECT_FALSE(none.cascadeReady);
  int calls = 0;
  EXPECT_EQ(none.Process(2.0,
                         [&](double v) {
                           ++calls;
                           return ShapeSample(v);
                         }),
            ShapeSample(2.0));
  EXPECT_EQ(calls, 1);
}

}  // namespace
