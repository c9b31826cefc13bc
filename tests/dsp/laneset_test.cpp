#include <cstdlib>

#include <gtest/gtest.h>

#include "dsp/LaneSet.h"

namespace {

// The set an instance takes from VARNOK_LANES: a name that runs here (any
// case) picks its set; anything else, or no variable, gives the best set.
TEST(LaneSet, EnvironmentPicksOnlyASetThatRunsHere)
{
  const LaneSet best = BestLaneSet();
  ASSERT_TRUE(LaneSetRuns(best));
  auto orBest = [best](LaneSet set) { return LaneSetRuns(set) ? set : best; };
  struct Case
  {
    const char* value;  // null: variable unset
    LaneSet expected;
  } const cases[] = {
      {nullptr, best},
      {"avx2", orBest(LaneSet::kAvx2)},
      {"AVX2", orBest(LaneSet::kAvx2)},
      {"Sse2", orBest(LaneSet::kSse2)},
      {"scalar", orBest(LaneSet::kScalar)},
      {"", best},
      {"avx", best},
      {"avx2 ", best},
      {"avx512", best},
  };
  for (const Case& c : cases)
  {
    if (c.value)
      setenv("VARNOK_LANES", c.value, 1);
    else
      unsetenv("VARNOK_LANES");
    EXPECT_EQ(LaneSetFromEnvironment(), c.expected) << (c.value ? c.value : "(unset)");
  }
  unsetenv("VARNOK_LANES");
}

}  // namespace
