#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/LaneSet.h"
#include "dsp/StereoShaper.h"
#include "dsp/tapecolor_table.h"
#include "tests/oracle/ReferenceShaper.h"

namespace {

struct ShapeCase
{
  double input;
  double expected;
};

// Reference values of the curve, exact to the last bit.
TEST(ShapeSample, MatchesReferenceValues)
{
  const ShapeCase cases[] = {
      {1.0, -0.12876575602319917},  // between entries 25 and 26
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
      {0.0, true},
      {-0.0, false},
      {inf, true},
      {-inf, false},
      {nan, true},
      {-nan, false},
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

}  // namespace

namespace {
std::uint64_t BitsOf(double v)
{
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
}  // namespace

// The shaper on one double and on each of the two lanes gives the bits of the
// curve computed step by step (ReferenceShapeSample): special values, the
// table's ends and every position in between, and a sweep over the magnitudes
// a double can hold, each lane paired with a different value.
TEST(ShapeLanes, EachLaneIsShapeSampleBitForBit)
{
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> inputs = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.01,
                                10.0,
                                99.9,
                                100.0,
                                1000.0,
                                -1000.0,
                                inf,
                                -inf,
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN(),
                                std::nan("0x123"),
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min()};
  // Inputs at and next to each table position i: 3i / (101.97 - i).
  for (int i = 0; i <= 100; ++i)
  {
    const double y = 3.0 * i / (101.97 - i);
    for (double v : {y, std::nextafter(y, 0.0), std::nextafter(y, inf)})
    {
      inputs.push_back(v);
      inputs.push_back(-v);
    }
  }
  for (double e = -320.0; e <= 308.0; e += 0.01)
  {
    inputs.push_back(std::pow(10.0, e));
    inputs.push_back(-std::pow(10.0, e + 0.005));
  }
  // Every lane set's shaper on frames of two inputs each, an odd count so the
  // last frames go alone (one for four lanes, three for eight).
  for (LaneSet lanes : kAllLaneSets)
  {
    if (!LaneSetRuns(lanes)) continue;
    SCOPED_TRACE(LaneSetName(lanes));
    const size_t frames = (inputs.size() / 2 - 3) / 4 * 4 + 3;
    std::vector<StereoLanes> in(frames), out(frames);
    for (size_t k = 0; k < frames; ++k) in[k] = StereoLanes::Make(inputs[2 * k], inputs[2 * k + 1]);
    LaneFormsOf(lanes).shapeFrames(in.data(), out.data(), static_cast<int>(frames));
    for (size_t k = 0; k < frames; ++k)
    {
      ASSERT_EQ(BitsOf(out[k].Left()), BitsOf(ShapeSample(inputs[2 * k]))) << "input " << inputs[2 * k];
      ASSERT_EQ(BitsOf(out[k].Right()), BitsOf(ShapeSample(inputs[2 * k + 1]))) << "input " << inputs[2 * k + 1];
    }
  }
  for (size_t k = 0; k < inputs.size(); ++k)
  {
    const double left = inputs[k];
    const double right = inputs[inputs.size() - 1 - k];
    const StereoLanes shaped = ShapeLanes(StereoLanes::Make(left, right));
    ASSERT_EQ(BitsOf(ShapeSample(left)), BitsOf(ReferenceShapeSample(left))) << "input " << left;
    ASSERT_EQ(BitsOf(shaped.Left()), BitsOf(ShapeSample(left))) << "input " << left;
    ASSERT_EQ(BitsOf(shaped.Right()), BitsOf(ShapeSample(right))) << "input " << right;
  }
}
