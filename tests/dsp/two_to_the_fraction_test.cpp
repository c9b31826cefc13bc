// TwoToTheFraction and RoundsToHighWithin: the boundary test on the cases
// around a double's neighbours, and (on x86-64) the estimate against the
// x87 unit's 2^f: its error, and that wherever it calls a rounded result
// certain, that result is the x87 unit's bit for bit, under nearest rounding
// at 64 and at 53 bits, also for fractions whose power lies at a double's
// rounding boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dsp/TwoToTheFraction.h"
#include "tests/dsp/X87ControlWord.h"
#if defined(__x86_64__)
#include "dsp/TwoToTheFractionPairs.h"
#endif

namespace {

struct BoundaryCase
{
  const char* what;
  double high, low, radius;
  bool rounds;
};

TEST(RoundsToHighWithin, TellsWhetherTheRadiusReachesAMidpoint)
{
  const BoundaryCase cases[] = {
      {"exactly a double", 1.5, 0.0, 0x1p-60, true},
      {"well inside, above", 1.5, 0x1p-55, 0x1p-60, true},
      {"reaching the midpoint above", 1.5, 0x1p-54, 0x1p-54, false},
      {"just short of the midpoint above", 1.5, 0x1p-54, 0x1p-54 - 0x1p-80, true},
      {"at the midpoint below", 1.5, -0x1p-53, 0x1p-70, false},
      {"a power of two, above: a whole unit's gap", 1.0, 0x1p-54, 0x1p-60, true},
      {"a power of two, below: half a unit's gap", 1.0, -0x1p-54, 0x1p-70, false},
      {"a power of two, below, inside", 1.0, -0x1p-55, 0x1p-60, true},
      {"under 1, whose units are half as large", 0.75, 0x1p-54, 0x1p-70, false},
      {"under 1, inside", 0.75, 0x1p-55, 0x1p-60, true},
      {"2, below", 2.0, -0x1p-53, 0x1p-70, false},
      {"2, above", 2.0, 0x1p-53, 0x1p-60, true},
  };
  for (const BoundaryCase& c : cases) EXPECT_EQ(RoundsToHighWithin({c.high, c.low}, c.radius), c.rounds) << c.what;
}

// The estimate's high is the nearest double to the pair, and near
// std::exp2's (correctly rounded or nearly so), over fractions of every size.
TEST(TwoToTheFraction, IsNearTheLibrarysPower)
{
  std::uint64_t state = 0x243f6a8885a308d3u;
  for (int i = 0; i < 200000; ++i)
  {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double unit = double(state >> 11) * 0x1p-53;
    const double f = (state & 1 ? -1.0 : 1.0) * std::ldexp(unit, -int((state >> 1) % 40));
    const DoublePair power = TwoToTheFraction(f, 0, 0.0);
    ASSERT_EQ(power.high + power.low, power.high) << f;
    ASSERT_LE(std::fabs(power.high - std::exp2(f)), 0x1p-52) << f;
  }
  EXPECT_EQ(TwoToTheFraction(0.0, 0, 0.0).high, 1.0);
  EXPECT_EQ(TwoToTheFraction(700.0, 700, 0.0).high, 1.0);
  EXPECT_EQ(TwoToTheFraction(-3.5, -3, 0.0).high, std::sqrt(0.5));
}

#if defined(__x86_64__) && (defined(__linux__) || defined(_WIN32))
// 2^f as the x87 unit takes it: f2xm1, then 1 added under the control word.
long double X87PowerOfTwo(long double fraction)
{
  long double power;
  asm("f2xm1" : "=t"(power) : "0"(fraction));
  return power + 1.0L;
}

// 2^f for f = t - n as the estimate sees it: x a double a few units in its
// last place off t (as an SSE product is off the x87 unit's), the rest
// t - x (exact in the x87 unit) as the correction.
struct Fraction
{
  long double t;
  long long n;
  double x;
  long double Value() const { return t - static_cast<long double>(n); }
};

DoublePair EstimateOf(const Fraction& f)
{
  return TwoToTheFraction(f.x, f.n, static_cast<double>(f.t - static_cast<long double>(f.x)));
}

std::uint64_t Next(std::uint64_t& state)
{
  state = state * 6364136223846793005u + 1442695040888963407u;
  return state;
}

// f with n whole parts (n of f's sign, so that n is t's whole part toward
// zero and t - n exact, as in use), t as near to n + f as the x87 format
// goes, x off t by up to four units in a double's last place.
Fraction AtWholePart(long double f, long long n, std::uint64_t& state)
{
  const long double t = static_cast<long double>(n) + f;
  double x = static_cast<double>(t);
  for (int steps = int(Next(state) >> 60) % 9 - 4; steps != 0; steps += steps > 0 ? -1 : 1)
    x = std::nextafter(x, steps > 0 ? 1e9 : -1e9);
  if (std::fabs(x - static_cast<double>(n)) >= 1.0) x = static_cast<double>(t);
  return {t, n, x};
}

// Fractions in (-1, 1) with all 64 bits of the x87 format set at random, of
// every size down to 2^-70, half of them alone (t = f, x its nearest
// double) and half on whole parts up to 900 either way; and the ends of the
// table's intervals.
std::vector<Fraction> RandomFractions()
{
  std::vector<Fraction> fractions;
  std::uint64_t state = 0x13198a2e03707344u;
  for (int i = 0; i < 1000000; ++i)
  {
    const std::uint64_t significand = Next(state) | (std::uint64_t{1} << 63);
    const int power = i % 2 ? -1 : -1 - int((Next(state) >> 33) % 70);
    const long double f = (state & 1 ? -1.0L : 1.0L) * std::ldexp(static_cast<long double>(significand), power - 63);
    if (i % 4 < 2)
      fractions.push_back({f, 0, static_cast<double>(f)});
    else
      fractions.push_back(AtWholePart(f, (f < 0 ? -1 : 1) * static_cast<long long>(Next(state) >> 54) % 901, state));
  }
  for (int k = -256; k <= 256; ++k)
    for (long double offset : {-0x1p-9L, -0x1p-40L, 0.0L, 0x1p-40L, 0x1p-9L})
    {
      const long double f = k / 256.0L + offset;
      if (std::fabs(f) < 1.0L) fractions.push_back({f, 0, static_cast<double>(f)});
    }
  return fractions;
}

// t as the x87 unit holds it at 53 bits (its product rounds there), so that
// t - n is exact under that precision as under 64 bits.
Fraction AtPrecision(Fraction f, unsigned precision)
{
  if (precision == 2) f.t = static_cast<double>(f.t);
  return f;
}

// How far 2^f (as the x87 unit takes it at 64 bits) lies from the nearest
// midpoint between two doubles, in units of 2^-64.
long double DistanceToAMidpoint(long double power)
{
  const double nearest = static_cast<double>(power);
  const long double halfUnit = std::ldexp(0.5L, std::ilogb(nearest) - 52);
  const long double below = nearest - halfUnit, above = nearest + halfUnit;
  return std::ldexp(std::fmin(std::fabs(power - below), std::fabs(power - above)), 64);
}

// Fractions, at the given precision, whose 2^f lies within 48 units of 2^-64
// of a midpoint between two doubles, where the x87 result may round either
// way (the radius a result is called certain outside of is about 17 units of
// 2^-63 for a result above 1): picked from random ones on whole parts up to 3 either way.
std::vector<Fraction> FractionsAtRoundingBoundaries(unsigned precision)
{
  const unsigned short saved = X87ControlWord();
  SetX87ControlWord(WithX87Setting(saved, 3, 0));
  std::vector<Fraction> fractions;
  std::uint64_t state = 0xa4093822299f31d0u;
  while (fractions.size() < 40000)
  {
    const long double f = (Next(state) & 1 ? -1.0L : 1.0L) *
                          std::ldexp(static_cast<long double>(Next(state) | (std::uint64_t{1} << 63)), -64);
    const long long n = (f < 0 ? -1 : 1) * static_cast<long long>(Next(state) >> 62);
    const Fraction candidate = AtPrecision(AtWholePart(f, n, state), precision);
    if (std::fabs(candidate.x - static_cast<double>(candidate.n)) < 1.0 &&
        DistanceToAMidpoint(X87PowerOfTwo(candidate.Value())) < 48.0L)
      fractions.push_back(candidate);
  }
  SetX87ControlWord(saved);
  return fractions;
}

std::uint64_t BitsOf(double v)
{
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

class TwoToTheFractionX87 : public testing::Test
{
protected:
  void SetUp() override { saved_ = X87ControlWord(); }
  void TearDown() override { SetX87ControlWord(saved_); }
  unsigned short saved_ = 0;
};

// The x87 sum is within kX87PowerOfTwoError of 2^f: |estimate - x87| at
// most the difference puts the estimate within the error it states.
TEST_F(TwoToTheFractionX87, IsWithinItsErrorOfTheX87Power)
{
  SetX87ControlWord(WithX87Setting(saved_, 3, 0));
  long double largest = 0.0L;
  for (const Fraction& f : RandomFractions())
  {
    const DoublePair estimate = EstimateOf(f);
    const long double error = std::fabs((estimate.high - X87PowerOfTwo(f.Value())) + estimate.low);
    if (error > largest) largest = error;
  }
  std::printf("largest |estimate - x87 2^f|: %.3Lf x 2^-64\n", std::ldexp(largest, 64));
  EXPECT_LE(largest, static_cast<long double>(kTwoToTheFractionError - kX87PowerOfTwoError));
}

// Under nearest rounding at 64 and at 53 bits: every result called certain
// is the x87 unit's own, and the uncertain ones are few.
TEST_F(TwoToTheFractionX87, ACertainResultIsTheX87Result)
{
  const double radius = kRadiusOfTheX87Sum;
  const std::vector<Fraction> random = RandomFractions();
  for (unsigned precision : {3u, 2u})
  {
    SCOPED_TRACE(testing::Message() << "precision field " << precision);
    const std::vector<Fraction> boundaries = FractionsAtRoundingBoundaries(precision);
    SetX87ControlWord(WithX87Setting(saved_, precision, 0));
    for (const std::vector<Fraction>* fractions : {&random, &boundaries})
    {
      std::size_t uncertain = 0, mismatches = 0;
      for (const Fraction& unrounded : *fractions)
      {
        const Fraction f = AtPrecision(unrounded, precision);
        const DoublePair estimate = EstimateOf(f);
        if (!RoundsToHighWithin(estimate, radius))
        {
          ++uncertain;
          continue;
        }
        const double x87 = static_cast<double>(X87PowerOfTwo(f.Value()));
        if (BitsOf(x87) != BitsOf(estimate.high) && ++mismatches <= 5)
          ADD_FAILURE() << "2^" << static_cast<double>(f.Value()) << ": " << estimate.high << " vs the x87 unit's "
                        << x87;
      }
      EXPECT_EQ(mismatches, 0u);
      const double share = double(uncertain) / double(fractions->size());
      std::printf("%s: %zu of %zu uncertain (%.3f %%)\n",
                  fractions == &random ? "random fractions" : "at boundaries",
                  uncertain,
                  fractions->size(),
                  100.0 * share);
      if (fractions == &random)
      {
        EXPECT_LT(share, 0.05);
      }
    }
  }
}

// The two-lane forms against the one-lane ones, bit for bit, on the same
// fractions in both lanes' places and on pairs of differing ones (random and
// at rounding boundaries): the estimate's high and low, and the certainty.
TEST(TwoToTheFractionPairs, GiveTheOneLaneFormsBits)
{
  const double radius = kRadiusOfTheX87Sum;
  std::vector<Fraction> fractions = RandomFractions();
  for (unsigned precision : {3u, 2u})
  {
    const std::vector<Fraction> boundaries = FractionsAtRoundingBoundaries(precision);
    fractions.insert(fractions.end(), boundaries.begin(), boundaries.end());
  }
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i + 1 < fractions.size(); ++i)
  {
    const Fraction* lanes[2] = {&fractions[i], &fractions[i + 1]};
    const __m128d n = _mm_set_pd(static_cast<double>(lanes[1]->n), static_cast<double>(lanes[0]->n));
    const double rests[2] = {static_cast<double>(lanes[0]->t - static_cast<long double>(lanes[0]->x)),
                             static_cast<double>(lanes[1]->t - static_cast<long double>(lanes[1]->x))};
    const DoublePairs pairs =
        TwoToTheFractions(_mm_set_pd(lanes[1]->x, lanes[0]->x), n, _mm_set_pd(rests[1], rests[0]));
    const int certain = RoundToHighsWithin(pairs, radius);
    double highs[2], lows[2];
    _mm_storeu_pd(highs, pairs.high);
    _mm_storeu_pd(lows, pairs.low);
    for (int j = 0; j < 2; ++j)
    {
      const DoublePair one = EstimateOf(*lanes[j]);
      const bool same = BitsOf(one.high) == BitsOf(highs[j]) && BitsOf(one.low) == BitsOf(lows[j]) &&
                        RoundsToHighWithin(one, radius) == ((certain >> j) & 1);
      if (!same && ++mismatches <= 5)
        ADD_FAILURE() << "2^" << static_cast<double>(lanes[j]->Value()) << " in lane " << j << ": " << highs[j] << " + "
                      << lows[j] << " vs " << one.high << " + " << one.low;
    }
  }
  EXPECT_EQ(mismatches, 0u);
}
#endif

}  // namespace
