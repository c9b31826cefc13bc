#include <cmath>

#include <gtest/gtest.h>

#include "dsp/Smooth.h"

namespace {

TEST(OnePoleSmoother, PassesTargetThroughUntilConfigured)
{
  OnePoleSmoother s;
  EXPECT_EQ(s.Advance(3.5), 3.5);
  EXPECT_EQ(s.state, 3.5);
  EXPECT_EQ(s.Advance(-1.0), -1.0);
}

// With a 1 Hz coefficient at 44.1 kHz a step reaches 1 - 1/e after one time
// constant (44100 / (2 pi) advances) and never overshoots.
TEST(OnePoleSmoother, StepResponseFollowsItsTimeConstant)
{
  OnePoleSmoother s;
  s.feedback = std::exp(-6.283185307179586 / 44100.0);
  s.inputWeight = 1.0 - s.feedback;
  const int tau = static_cast<int>(std::lround(44100.0 / 6.283185307179586));
  double previous = 0.0;
  for (int i = 0; i < tau; ++i)
  {
    const double v = s.Advance(1.0);
    ASSERT_GT(v, previous);
    ASSERT_LT(v, 1.0);
    previous = v;
  }
  EXPECT_NEAR(s.state, 1.0 - std::exp(-1.0), 1e-4);
}

}  // namespace
