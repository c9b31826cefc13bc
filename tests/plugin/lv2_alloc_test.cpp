// The LV2 run allocates nothing: counted across whole runs of blocks with
// control ports moving, Oversampling and Bypass flipping, and runs longer
// than the announced maximum.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "tests/AllocationCount.h"
#include "tests/plugin/LV2TestHost.h"

namespace {

enum class Moves
{
  kNone,
  kControls,
  kSwitches,
};

// One run pattern: frames is the length of each run and may exceed maxBlock, the maximum announced
// to the plug-in.
struct Case
{
  const char* name;
  Moves moves;
  int maxBlock;
  uint32_t frames;
};

class LV2Allocation : public ::testing::TestWithParam<Case>
{};

TEST_P(LV2Allocation, RunAllocatesNothing)
{
  const Case& c = GetParam();
  lv2test::Host h(48000.0, lv2test::Offer{true, c.maxBlock, 0});
  ASSERT_TRUE(h.Handle());
  // The buffers get their size here, before counting starts.
  h.Frames(c.frames);
  for (uint32_t i = 0; i < c.frames; ++i) h.audio[0][i] = h.audio[1][i] = float(0.2 * std::sin(0.01 * i));

  gAllocations = 0;
  for (int n = 0; n < 64; ++n)
  {
    switch (c.moves)
    {
      case Moves::kNone: break;
      case Moves::kControls:
        // Over 64 runs Boost climbs from -16 to about 28.1, Frequency cycles through its seven
        // steps, and Output goes from -30 to 33, past its top of 30.
        h.controls[VARNOK::kBoost] = float(-16.0 + n * 0.7);
        h.controls[VARNOK::kFrequency] = float(n % 7);
        h.controls[VARNOK::kOutput] = float(-30.0 + n);
        break;
      case Moves::kSwitches:
        // Oversampling flips every run and Bypass every second one, so four runs cover all four
        // combinations.
        h.controls[VARNOK::kOversampling] = float(n % 2);
        h.controls[VARNOK::kBypass] = float((n / 2) % 2);
        break;
    }
    // Counting is on only around Run, so allocations by the test itself stay out of the total.
    gCounting = true;
    h.Run(c.frames);
    gCounting = false;
  }
  EXPECT_EQ(gAllocations.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, LV2Allocation,
                         ::testing::Values(Case{"static", Moves::kNone, 512, 512},
                                           Case{"controlsMove", Moves::kControls, 512, 512},
                                           Case{"switchesFlip", Moves::kSwitches, 512, 300},
                                           Case{"longerThanTheMaximum", Moves::kControls, 64, 1500}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
