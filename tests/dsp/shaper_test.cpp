#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dsp/tapecolor_table.h"

namespace
{

struct ShapeCase
{
  double input;
  double expected;
};

// Reference values of the curve, exact to the last bit.
TEST(ShapeSample, MatchesReferenceValues)
{
  const ShapeCase cases[] = {
    {1.0, -0.12876575602319917},    // between entries 25 and 26
    {-1.0, 0.12876575602319917},
    {0.01, -0.001727820898922984},  // linear region near zero
    {10.0, -0.37518536885391557},
    {99.9, -0.4641103343179253},    // just below the last entry
    {100.0, -0.46412256360054016},  // saturated from here on
    {1000.0, -0.46412256360054016},
    {-1000.0, 0.46412256360054016},
    {std::numeric_limits<double>::max(), -0.46412256360054016},
    {std::numeric_limits<double>::lowest(), 0.46412256360054016},
  };
  for (const ShapeCase& c : cases) EXPECT_EQ(ShapeSample(c.input), c.expected) << "input " << c.input;
}

// Zeros and non-finite inputs all land on entry 0: a zero whose sign is
// opposite to the input's sign bit.
TEST(ShapeSample, ZerosAndNonFiniteInputsGiveSignedZero)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    double input;
    bool resultNegative;
  } const cases[] = {
    {0.0, true}, {-0.0, false}, {inf, true}, {-inf, false}, {nan, true}, {-nan, false},
  };
  for (const Case& c : cases)
  {
    const double out = ShapeSample(c.input);
    EXPECT_TRUE(std::isfinite(out)) << "input " << c.input;
    EXPECT_EQ(out, 0.0) << "input " << c.input;
    EXPECT_EQ(std::signbit(out), c.resultNegative) << "input " << c.input;
  }
}

// The curve is odd, inverting and monotonic: a sweep over many decades must
// never reverse direction and must mirror exactly for negative inputs.
TEST(ShapeSample, OddInvertingAndMonotonic)
{
  double previous = ShapeSample(0.0);
  for (double y = 1e-6; y < 1e4; y *= 1.01)
  {
    const double out = ShapeSample(y);
    EXPECT_LE(out, previous) << "input " << y;
    EXPECT_LT(out, 0.0) << "input " << y;
    EXPECT_EQ(ShapeSample(-y), -out) << "input " << y;
    previous = out;
  }
}

TEST(ShaperTable, BothHalfWavesShareOneRisingCurve)
{
  ASSERT_EQ(cliptable[0], &clippingtable[0]);
  ASSERT_EQ(cliptable[1], &clippingtable[1]);
  for (const ShaperTable& t : clippingtable)
  {
    EXPECT_EQ(t.start, 0.0f);
    EXPECT_EQ(static_cast<double>(t.scale), 101.97000122070312);
    ASSERT_EQ(t.count, 100);
    for (int i = 1; i < t.count; ++i) EXPECT_LT(t.values[i - 1], t.values[i]) << "entry " << i;
    for (int i = 0; i < t.count; ++i) EXPECT_EQ(t.values[i], clippingtable[0].values[i]) << "entry " << i;
  }
}

} // namespace
