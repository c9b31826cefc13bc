// Four doubles that go through the same IEEE operations together: one AVX
// register. The lanes are two pairs of StereoLanes (channel 0, channel 1 of
// each), the low pair in lanes 0 and 1 and the high pair in lanes 2 and 3; what
// a pair stands for is up to the caller (two independent filter chains, two
// sub-samples). Every operation is the lane-wise IEEE operation of
// StereoLanes and ScalarLane.h, so maths written once over its value type
// gives the same digits on it.
//
// Only for translation units built for AVX2 (the chain picks them at run
// time). The type lives in an unnamed namespace so that nothing instantiated
// on it, nor any of its operations, is shared with the rest of the program:
// code built for AVX2 must never stand in for a baseline copy of the same
// function. The namespace avx2 around it marks every such function by name
// (the module check in tests/plugin reads the names).
#pragma once

#if !defined(__AVX2__)
#error "QuadLanes.h is for translation units built with AVX2"
#endif

#include <immintrin.h>

#include "dsp/StereoLanes.h"

namespace avx2 {
namespace {

struct QuadLanes
{
  static constexpr int kLanes = 4;

  __m256d v;

  QuadLanes() = default;
  QuadLanes(__m256d lanes) : v(lanes) {}
  explicit QuadLanes(double x) : v(_mm256_set1_pd(x)) {}

  // low in lanes 0 and 1, high in lanes 2 and 3.
  static QuadLanes FromPairs(__m128d low, __m128d high)
  {
    return {_mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1)};
  }
  static QuadLanes BothPairs(__m128d pair) { return FromPairs(pair, pair); }
  __m128d LowPair() const { return _mm256_castpd256_pd128(v); }
  __m128d HighPair() const { return _mm256_extractf128_pd(v, 1); }
  QuadLanes LowPairTwice() const { return {_mm256_permute2f128_pd(v, v, 0x00)}; }
  QuadLanes HighPairTwice() const { return {_mm256_permute2f128_pd(v, v, 0x11)}; }

  // The low pairs of a (low) and b (high); the high pairs of a and b.
  static QuadLanes LowPairs(QuadLanes a, QuadLanes b) { return {_mm256_permute2f128_pd(a.v, b.v, 0x20)}; }
  static QuadLanes HighPairs(QuadLanes a, QuadLanes b) { return {_mm256_permute2f128_pd(a.v, b.v, 0x31)}; }

  // The low pair from a, the high pair from b.
  static QuadLanes LowOfFirstHighOfSecond(QuadLanes a, QuadLanes b) { return {_mm256_blend_pd(a.v, b.v, 0b1100)}; }

  friend QuadLanes operator+(QuadLanes a, QuadLanes b) { return {_mm256_add_pd(a.v, b.v)}; }
  friend QuadLanes operator-(QuadLanes a, QuadLanes b) { return {_mm256_sub_pd(a.v, b.v)}; }
  friend QuadLanes operator*(QuadLanes a, QuadLanes b) { return {_mm256_mul_pd(a.v, b.v)}; }
  friend QuadLanes operator/(QuadLanes a, QuadLanes b) { return {_mm256_div_pd(a.v, b.v)}; }
  friend QuadLanes operator-(QuadLanes a) { return {_mm256_xor_pd(a.v, _mm256_set1_pd(-0.0))}; }

  friend QuadLanes SelectGreaterEqual(QuadLanes a, QuadLanes b, QuadLanes ifTrue, QuadLanes ifFalse)
  {
    return {_mm256_blendv_pd(ifFalse.v, ifTrue.v, _mm256_cmp_pd(a.v, b.v, _CMP_GE_OQ))};
  }
  friend QuadLanes Abs(QuadLanes a) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)}; }
  friend QuadLanes MaxOrSecond(QuadLanes a, QuadLanes b) { return {_mm256_max_pd(a.v, b.v)}; }
  friend QuadLanes MinOrSecond(QuadLanes a, QuadLanes b) { return {_mm256_min_pd(a.v, b.v)}; }
  friend QuadLanes SignOppositeTo(QuadLanes magnitude, QuadLanes y)
  {
    return {_mm256_or_pd(magnitude.v, _mm256_andnot_pd(y.v, _mm256_set1_pd(-0.0)))};
  }

  friend void LookUpNeighbours(const double* table, QuadLanes position, QuadLanes& whole, QuadLanes& at,
                               QuadLanes& next)
  {
    // The position is at least 0 and far below 2^31, so rounding toward zero
    // gives what the integer conversion does, and whole + 2^52 holds the index
    // in the low 32 bits of each 64-bit lane. The indices go through memory:
    // four plain loads cost less than moving them out of the register one by
    // one, and the empty asm keeps the compiler from turning them back into
    // such moves. Non-negative, so taken as unsigned (no sign extension
    // before the address).
    const __m256d truncated = _mm256_round_pd(position.v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    alignas(32) unsigned indices[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(indices),
                       _mm256_castpd_si256(_mm256_add_pd(truncated, _mm256_set1_pd(4503599627370496.0))));
    asm("" : "+m"(indices));
    const unsigned i0 = indices[0], i1 = indices[2], i2 = indices[4], i3 = indices[6];
    // Each lane's two neighbours are one 16-byte load.
    const __m256d pairs02 = FromPairs(_mm_loadu_pd(table + i0), _mm_loadu_pd(table + i2)).v;
    const __m256d pairs13 = FromPairs(_mm_loadu_pd(table + i1), _mm_loadu_pd(table + i3)).v;
    whole = {truncated};
    at = {_mm256_unpacklo_pd(pairs02, pairs13)};
    next = {_mm256_unpackhi_pd(pairs02, pairs13)};
  }
};

}  // namespace
}  // namespace avx2
