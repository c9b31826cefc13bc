// Eight doubles that go through the same IEEE operations together: one
// AVX-512 register. What the lanes stand for is up to the caller (the 16x
// cascade keeps an up-sampler's four lanes in the low half and a
// down-sampler's in the high half). Every operation is the lane-wise IEEE
// operation of QuadLanes, StereoLanes and ScalarLane.h, so maths written once
// over its value type gives the same digits on it.
//
// Only for translation units built for AVX-512 (F and DQ; the chain picks
// them at run time). As with QuadLanes, the type and everything instantiated
// on it stay in an unnamed namespace, inside a namespace avx512 that marks
// such code by name.
#pragma once

#if !defined(__AVX512F__) || !defined(__AVX512DQ__)
#error "OctLanes.h is for translation units built with AVX-512 F and DQ"
#endif

#include <immintrin.h>

namespace avx512 {
namespace {

struct OctLanes
{
  static constexpr int kLanes = 8;

  __m512d v;

  OctLanes() = default;
  OctLanes(__m512d lanes) : v(lanes) {}
  explicit OctLanes(double x) : v(_mm512_set1_pd(x)) {}

  // low in lanes 0 to 3, high in lanes 4 to 7.
  static OctLanes FromHalves(__m256d low, __m256d high)
  {
    return {_mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1)};
  }
  __m256d LowHalf() const { return _mm512_castpd512_pd256(v); }
  __m256d HighHalf() const { return _mm512_extractf64x4_pd(v, 1); }

  // Lane i from b where bit i of mask is set, else from a.
  static OctLanes Blend(__mmask8 mask, OctLanes a, OctLanes b) { return {_mm512_mask_blend_pd(mask, a.v, b.v)}; }

  friend OctLanes operator+(OctLanes a, OctLanes b) { return {_mm512_add_pd(a.v, b.v)}; }
  friend OctLanes operator-(OctLanes a, OctLanes b) { return {_mm512_sub_pd(a.v, b.v)}; }
  friend OctLanes operator*(OctLanes a, OctLanes b) { return {_mm512_mul_pd(a.v, b.v)}; }
  friend OctLanes operator/(OctLanes a, OctLanes b) { return {_mm512_div_pd(a.v, b.v)}; }
  friend OctLanes operator-(OctLanes a) { return {_mm512_xor_pd(a.v, _mm512_set1_pd(-0.0))}; }

  friend OctLanes SelectGreaterEqual(OctLanes a, OctLanes b, OctLanes ifTrue, OctLanes ifFalse)
  {
    return {_mm512_mask_blend_pd(_mm512_cmp_pd_mask(a.v, b.v, _CMP_GE_OQ), ifFalse.v, ifTrue.v)};
  }
  friend OctLanes Abs(OctLanes a) { return {_mm512_andnot_pd(_mm512_set1_pd(-0.0), a.v)}; }
  friend OctLanes MaxOrSecond(OctLanes a, OctLanes b) { return {_mm512_max_pd(a.v, b.v)}; }
  friend OctLanes MinOrSecond(OctLanes a, OctLanes b) { return {_mm512_min_pd(a.v, b.v)}; }
  friend OctLanes SignOppositeTo(OctLanes magnitude, OctLanes y)
  {
    return {_mm512_or_pd(magnitude.v, _mm512_andnot_pd(y.v, _mm512_set1_pd(-0.0)))};
  }

  friend void LookUpNeighbours(const double* table, OctLanes position, OctLanes& whole, OctLanes& at, OctLanes& next)
  {
    // Non-negative, so taken as unsigned. Each lane's two neighbours are one
    // 16-byte load; the indices go through memory, which costs less than
    // moving each out of the register.
    const __m256i index = _mm512_cvttpd_epi32(position.v);
    alignas(32) unsigned i[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), index);
    auto pairs = [table, &i](int first) {
      __m512d p = _mm512_castpd128_pd512(_mm_loadu_pd(table + i[first]));
      p = _mm512_insertf64x2(p, _mm_loadu_pd(table + i[first + 2]), 1);
      p = _mm512_insertf64x2(p, _mm_loadu_pd(table + i[first + 4]), 2);
      return _mm512_insertf64x2(p, _mm_loadu_pd(table + i[first + 6]), 3);
    };
    const __m512d even = pairs(0);  // lanes 0, 2, 4, 6: at, next each
    const __m512d odd = pairs(1);
    whole = {_mm512_cvtepi32_pd(index)};
    at = {_mm512_unpacklo_pd(even, odd)};
    next = {_mm512_unpackhi_pd(even, odd)};
  }
};

}  // namespace
}  // namespace avx512
