#include <gtest/gtest.h>

#include "dsp/LaneSet.h"

namespace {

// The set a new instance takes: a chosen set that runs here, else the best
// one; choosing the best again undoes any choice.
TEST(LaneSet, ChoiceTakesOnlyASetThatRunsHere)
{
  const LaneSet best = BestLaneSet();
  ASSERT_TRUE(LaneSetRuns(best));
  EXPECT_EQ(LaneSetForNewInstances(), best);
  for (LaneSet set : kAllLaneSets)
  {
    ChooseLaneSet(set);
    EXPECT_EQ(LaneSetForNewInstances(), LaneSetRuns(set) ? set : best) << LaneSetName(set);
    ChooseBestLaneSet();
    EXPECT_EQ(LaneSetForNewInstances(), best) << LaneSetName(set);
  }
}

#if defined(__aarch64__) && VARNOK_SIMD
// Every aarch64 CPU has NEON: the two-lane set runs there without a check and
// is the one an instance takes.
TEST(LaneSet, Aarch64TakesTheNeonSet)
{
  EXPECT_TRUE(LaneSetRuns(LaneSet::kTwoLanes));
  EXPECT_EQ(BestLaneSet(), LaneSet::kTwoLanes);
  EXPECT_STREQ(LaneSetName(BestLaneSet()), "NEON");
}
#endif

}  // namespace
