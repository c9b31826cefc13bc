// TwoToTheFraction and RoundsToHighWithin on two lanes at once (SSE2, so
// every x86-64 CPU): lane for lane the same correctly rounded operations in
// the same order, so each lane has the one-lane forms' bits (the tests
// compare the two), at about half their cost per lane where a caller has two
// fractions at hand.
#pragma once

#include <emmintrin.h>

#include "dsp/TwoToTheFraction.h"

struct DoublePairs
{
  __m128d high;
  __m128d low;
};

// TwoToTheFraction on both lanes of x, n and d (n: whole numbers held as
// doubles). The table's index K - 256 n comes from the rounded sum itself,
// rounded - 1.5 * 2^52 being K exactly, where the one-lane form subtracts
// bit patterns: the same whole number.
inline DoublePairs TwoToTheFractions(__m128d x, __m128d n, __m128d d)
{
  const __m128d rounder = _mm_set1_pd(0x1.8p52);
  const __m128d scaled = _mm_mul_pd(x, _mm_set1_pd(256.0));
  const __m128d rounded = _mm_add_pd(scaled, rounder);
  const __m128d whole = _mm_sub_pd(rounded, rounder);
  const __m128d sigma = _mm_sub_pd(scaled, whole);
  const __m128i ks = _mm_cvttpd_epi32(_mm_sub_pd(whole, _mm_mul_pd(n, _mm_set1_pd(256.0))));
  const int k0 = _mm_cvtsi128_si32(ks);
  const int k1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(ks, 1));
  const __m128d c1 = _mm_set1_pd(0x1.62e42fefa39efp-9), c2 = _mm_set1_pd(0x1.ebfbdff82c58fp-19),
                c3 = _mm_set1_pd(0x1.c6b08d704a0c0p-29), c4 = _mm_set1_pd(0x1.3b2ab6fba4e77p-39),
                c5 = _mm_set1_pd(0x1.5d87fe78a6731p-50);
  const __m128d square = _mm_mul_pd(sigma, sigma);
  const __m128d inner =
      _mm_add_pd(_mm_add_pd(c2, _mm_mul_pd(sigma, c3)), _mm_mul_pd(square, _mm_add_pd(c4, _mm_mul_pd(sigma, c5))));
  const __m128d u = _mm_add_pd(_mm_mul_pd(sigma, c1), _mm_mul_pd(square, inner));
  const __m128d dLn2 = _mm_mul_pd(d, _mm_set1_pd(0x1.62e42fefa39efp-1));
  const __m128d v = _mm_add_pd(u, _mm_add_pd(dLn2, _mm_mul_pd(dLn2, u)));
  // Each table entry is a (high, low) pair: two loads and two shuffles make
  // the lanes' highs and lows.
  const __m128d entry0 = _mm_loadu_pd(&kPowersOfTwoIn256ths[k0 + 256].high);
  const __m128d entry1 = _mm_loadu_pd(&kPowersOfTwoIn256ths[k1 + 256].high);
  const __m128d powerHigh = _mm_unpacklo_pd(entry0, entry1);
  const __m128d powerLow = _mm_unpackhi_pd(entry0, entry1);
  const __m128d rest = _mm_add_pd(_mm_mul_pd(powerHigh, v), _mm_add_pd(powerLow, _mm_mul_pd(powerLow, v)));
  const __m128d sum = _mm_add_pd(powerHigh, rest);
  return {sum, _mm_sub_pd(rest, _mm_sub_pd(sum, powerHigh))};
}

// RoundsToHighWithin on both lanes: bit j of the result for lane j.
inline int RoundToHighsWithin(DoublePairs estimate, double radius)
{
  const __m128i exponentField = _mm_set1_epi64x(0x7ff0000000000000);
  const __m128d unit = _mm_castsi128_pd(_mm_sub_epi64(_mm_and_si128(_mm_castpd_si128(estimate.high), exponentField),
                                                      _mm_set1_epi64x(std::int64_t{52} << 52)));
  // A positive normal high is a power of two exactly when it is 2^52 units
  // (a compare of doubles, where the one-lane form tests its fraction bits).
  const __m128d powerOfTwo = _mm_cmpeq_pd(estimate.high, _mm_mul_pd(unit, _mm_set1_pd(0x1p52)));
  const __m128d narrow = _mm_and_pd(powerOfTwo, _mm_cmplt_pd(estimate.low, _mm_setzero_pd()));
  const __m128d halfGap = _mm_or_pd(_mm_and_pd(narrow, _mm_mul_pd(unit, _mm_set1_pd(0.25))),
                                    _mm_andnot_pd(narrow, _mm_mul_pd(unit, _mm_set1_pd(0.5))));
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), estimate.low);
  return _mm_movemask_pd(_mm_cmplt_pd(_mm_add_pd(magnitude, _mm_set1_pd(radius)), halfGap));
}
