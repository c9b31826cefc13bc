// 2^f for |f| < 1, to within kTwoToTheFractionError, in double arithmetic
// alone (every step one correctly rounded SSE2 or NEON operation, so the
// same bits on every compiler and CPU), and a test of which double such an
// estimate certainly rounds to. Where a C library takes 2^f in the x87 unit
// and that is its slowest step (win32/PowerOfTenMinGW.cpp), this tells that
// step's rounded result in all but a few cases in a hundred without running
// it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "dsp/PowersOfTwoTable.h"

struct DoublePair
{
  double high;
  double low;
};

// The estimate's largest error, with room to spare: the analysis at
// TwoToTheFraction below bounds it by about 2^-59.4, the tests measure it.
inline constexpr double kTwoToTheFractionError = 0x1p-59;

// How far the x87 unit's 2^f for |f| < 1 (f2xm1, then 1 added at 64 or 53
// bits, both under nearest rounding) can lie from 2^f: f2xm1 is within a
// unit in its last place, below 2^-64, and the addition rounds by at most
// 2^-64 more (at 53 bits that rounding is the result's own).
inline constexpr double kX87PowerOfTwoError = 0x1p-63;

// The estimate is within kTwoToTheFractionError of 2^f, the x87 sum within
// kX87PowerOfTwoError: where no double's rounding boundary lies within both
// of the estimate, the x87 sum rounds to the estimate's double.
inline constexpr double kRadiusOfTheX87Sum = kX87PowerOfTwoError + kTwoToTheFractionError;

// a + b as its rounded value and the exact rest, for |a| >= |b| (Fast2Sum).
inline DoublePair ExactSum(double a, double b)
{
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// 2^(x - n + d), for a whole number n with |x - n| < 1 and |d| < 2^-36 (a
// late, small correction: the table and polynomial work waits only for x).
// The result's high is the double nearest to the estimate high + low.
//
// 256 x = K + sigma, K whole, |sigma| <= 1/2 (exact: adding 1.5 * 2^52
// rounds 256 x to K, whose low bits are K's), k = K - 256 n, so that
// 2^(x - n) = 2^(k/256) (1 + u) with u = 2^(sigma/256) - 1: a polynomial in
// sigma whose terms past the fifth are below 2^-66. 2^d = 1 + d ln 2 within
// 2^-74, so 2^(x - n + d) = 2^(k/256) (1 + v), v = u + d ln 2 (1 + u). The
// table pair is within 2^-105 of 2^(k/256); v (below 2^-9) is within 2^-61
// (the first coefficient's rounding and three roundings of half a unit), 2
// v within 2^-60, and the two roundings of the sum beside the table's high
// part add 2^-61: the estimate is within about 2^-59.4 of the power.
inline DoublePair TwoToTheFraction(double x, long long n, double d)
{
  constexpr double kRounder = 0x1.8p52;
  const double scaled = x * 256.0;
  const double rounded = scaled + kRounder;
  const double sigma = scaled - (rounded - kRounder);
  const long long k =
      static_cast<long long>(std::bit_cast<std::uint64_t>(rounded) - std::bit_cast<std::uint64_t>(kRounder)) - 256 * n;
  // (ln 2 / 256)^m / m!
  constexpr double c1 = 0x1.62e42fefa39efp-9, c2 = 0x1.ebfbdff82c58fp-19, c3 = 0x1.c6b08d704a0c0p-29,
                   c4 = 0x1.3b2ab6fba4e77p-39, c5 = 0x1.5d87fe78a6731p-50;
  constexpr double kLn2 = 0x1.62e42fefa39efp-1;
  const double square = sigma * sigma;
  const double u = sigma * c1 + square * ((c2 + sigma * c3) + square * (c4 + sigma * c5));
  const double dLn2 = d * kLn2;
  const double v = u + (dLn2 + dLn2 * u);
  const PowerOfTwoPair& power = kPowersOfTwoIn256ths[k + 256];
  return ExactSum(power.high, power.high * v + (power.low + power.low * v));
}

// Whether every number within `radius` of estimate.high + estimate.low
// rounds to estimate.high (nearest, ties to even): the estimate lies farther
// than radius from the midpoints between high and its two neighbours.
// estimate.high is positive and at least 2^-960; |estimate.low| is at most
// half a unit in its last place.
inline bool RoundsToHighWithin(DoublePair estimate, double radius)
{
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(estimate.high);
  const double unit = std::bit_cast<double>((bits & 0x7ff0000000000000u) - (std::uint64_t{52} << 52));
  // Below a power of two the neighbour is half a unit away.
  const bool powerOfTwo = (bits & 0x000fffffffffffffu) == 0;
  const double halfGap = powerOfTwo && estimate.low < 0.0 ? unit * 0.25 : unit * 0.5;
  // Rounding is monotonic and halfGap a double: a sum that reaches it does
  // not round below it.
  return std::fabs(estimate.low) + radius < halfGap;
}
