// PowerOfTen and PowersOfTen against the C library's std::pow(10.0, y), bit
// for bit: the exponents the drive and the gain target take while Boost
// glides, the library's own special cases around them, exponents of every
// size, and (on x86-64, where a library may compute in the x87 unit) each
// precision and rounding setting of the x87 control word and each SSE
// rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "dsp/PowerOfTen.h"
#include "tests/dsp/X87ControlWord.h"

namespace {

std::uint64_t BitsOf(double v)
{
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::vector<double> Exponents()
{
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> ys = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            1.0,
                            -1.0,
                            2.0,
                            -3.0,
                            0.05,
                            -0.08,
                            0.16,
                            1.6,
                            308.0,
                            308.25,
                            309.5,
                            -323.5,
                            -330.0,
                            1023.75,
                            1024.0,
                            -1024.5,
                            1e300,
                            -1e300,
                            0x1p52,
                            0x1p52 - 0.5,
                            0x1p63,
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::min(),
                            inf,
                            -inf,
                            std::numeric_limits<double>::quiet_NaN()};
  // The drive's and the gain target's exponents over Boost's range and a
  // little beyond, as a glide passes through them.
  for (int i = 0; i <= 400000; ++i)
  {
    const double boost = -20.0 + 56.0 * i / 400000.0;
    ys.push_back((boost / 10.0) / 20.0);
    ys.push_back(boost * 0.05);
  }
  // Random bit patterns of every exponent size up to 2^11, both signs.
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  for (int i = 0; i < 200000; ++i)
  {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double unit = double(state >> 11) * 0x1p-53;  // [0, 1)
    const int power = int((state >> 3) % 70) - 58;
    ys.push_back((state & 1 ? -1.0 : 1.0) * std::ldexp(1.0 + unit, power));
  }
  return ys;
}

// Exponents whose y log2(10) lies at or near a whole number k, where the
// split of 2^t into 2^k and the rest is hardest to get right: a few units in
// the last place either side, and steps out to a hundredth of one.
std::vector<double> NearWholePowersOfTwo()
{
  std::vector<double> ys;
  for (int k = -996; k <= 996; ++k)
  {
    const double y = k / 3.321928094887362;
    double below = y, above = y;
    for (int step = 0; step < 8; ++step)
    {
      below = std::nextafter(below, -1e9);
      above = std::nextafter(above, 1e9);
      ys.insert(ys.end(), {below, above});
    }
    for (double offset : {1e-9, 1e-6, 3e-4, 1.0 / 1024, 1.0 / 256, 1.0 / 200, 1e-2})
      ys.insert(ys.end(), {(k - offset) / 3.321928094887362, (k + offset) / 3.321928094887362});
    ys.push_back(y);
  }
  return ys;
}

// PowerOfTen of each exponent, and PowersOfTen of every four in a row (so
// that each exponent is taken in every lane, beside differing neighbours,
// special values among them).
void ExpectLibraryBits(const std::vector<double>& ys)
{
  std::vector<double> expected(ys.size());
  for (std::size_t i = 0; i < ys.size(); ++i) expected[i] = std::pow(10.0, ys[i]);
  int mismatches = 0;
  auto check = [&](const char* form, std::size_t i, double got) {
    if (BitsOf(got) != BitsOf(expected[i]) && ++mismatches <= 5)
      ADD_FAILURE() << form << ": 10^" << ys[i] << " (bits " << std::hex << BitsOf(ys[i]) << "): " << got
                    << " vs pow's " << expected[i];
  };
  for (std::size_t i = 0; i < ys.size(); ++i) check("PowerOfTen", i, PowerOfTen(ys[i]));
  for (std::size_t i = 0; i + 4 <= ys.size(); ++i)
  {
    const StereoLanes four[2] = {StereoLanes::Make(ys[i], ys[i + 1]), StereoLanes::Make(ys[i + 2], ys[i + 3])};
    StereoLanes powers[2];
    PowersOfTen(four, powers);
    for (std::size_t j = 0; j < 2; ++j)
    {
      check("PowersOfTen", i + 2 * j, powers[j].Left());
      check("PowersOfTen", i + 2 * j + 1, powers[j].Right());
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(PowerOfTen, GivesTheLibraryPowsBits)
{
  ExpectLibraryBits(Exponents());
  ExpectLibraryBits(NearWholePowersOfTwo());
}

#if defined(__x86_64__)
// The exponents for each setting of a control register: a share of the
// general ones and all those near whole powers of two.
std::vector<double> ExponentsPerSetting()
{
  std::vector<double> ys = Exponents();
  ys.resize(60000);
  const std::vector<double> nearWhole = NearWholePowersOfTwo();
  ys.insert(ys.end(), nearWhole.begin(), nearWhole.end());
  return ys;
}

TEST(PowerOfTen, GivesTheLibraryPowsBitsUnderEveryX87Setting)
{
  const std::vector<double> ys = ExponentsPerSetting();
  const unsigned short saved = X87ControlWord();
  for (unsigned precision : {0u, 2u, 3u})  // 24, 53 and 64 bits
    for (unsigned rounding = 0; rounding < 4; ++rounding)
    {
      SCOPED_TRACE(testing::Message() << "precision field " << precision << ", rounding field " << rounding);
      SetX87ControlWord(WithX87Setting(saved, precision, rounding));
      ExpectLibraryBits(ys);
      SetX87ControlWord(saved);
      if (HasFailure()) return;
    }
}

// The library's pow and PowerOfTen under each SSE rounding of MXCSR, which a
// host may leave set (the x87 unit at its default).
TEST(PowerOfTen, GivesTheLibraryPowsBitsUnderEverySseRounding)
{
  const std::vector<double> ys = ExponentsPerSetting();
  const unsigned saved = _mm_getcsr();
  for (unsigned rounding = 0; rounding < 4; ++rounding)  // nearest, down, up, toward zero
  {
    SCOPED_TRACE(testing::Message() << "MXCSR rounding field " << rounding);
    _mm_setcsr((saved & ~0x6000u) | (rounding << 13));
    ExpectLibraryBits(ys);
    _mm_setcsr(saved);
    if (HasFailure()) return;
  }
}
#endif

}  // namespace
