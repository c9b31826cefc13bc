// Counts heap allocations on the paths the audio thread runs: oversampler
// factor flips and Process, the filter bank and the shaper.
#include <atomic>

#include <gtest/gtest.h>

#include "dsp/VARNOK_COEFFS.h"
#include "dsp/halfband/Oversampler.h"
#include "dsp/tapecolor_table.h"
#include "tests/CountingAllocator.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void CountAllocation(std::size_t) noexcept
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
}

namespace {

TEST(AudioThreadAllocations, FactorFlipsAndProcessingAllocateNothing)
{
  // The plug-in's configuration: factor 0, block processing, one channel.
  OverSampler<double> left(OverSampler<double>::kFactor1x, true, 1);
  OverSampler<double> right(OverSampler<double>::kFactor1x, true, 1);
  VARNOK_COEFFS bank;

  const long before = gAllocations.load();
  double sink = 0.0;
  for (int block = 0; block < 20; ++block)
  {
    const auto factor = (block % 2) ? OverSampler<double>::kFactor16x : OverSampler<double>::kFactor1x;
    for (int i = 0; i < 64; ++i)
    {
      left.SetFactor(factor);
      right.SetFactor(factor);
      bank.Calc(44100.0);
      const double x = 0.01 * i - 0.3;
      const double shaped = left.Process(x, ShapeSampleFn{}) + right.Process(-x, ShapeSampleFn{}) + ShapeSample(x);
      sink += bank.Process(shaped, 60.0, -16.0);
    }
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_TRUE(std::isfinite(sink));
}

}  // namespace
