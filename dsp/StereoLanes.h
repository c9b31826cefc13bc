// Two doubles, channel 0 and channel 1, that go through the same IEEE
// operations together. With VARNOK_SIMD they are the two lanes of one SSE2
// register (baseline on x86-64); otherwise a pair of plain doubles. Every
// operation is the lane-wise IEEE operation, so both forms give the same
// digits as the scalar code written with the same operations in the same
// order.
#pragma once

#if VARNOK_SIMD
#include <emmintrin.h>
#endif

struct StereoLanes
{
#if VARNOK_SIMD
  __m128d v;

  static StereoLanes Make(double left, double right)
  {
    return {_mm_set_pd(right, left)};
  }
  static StereoLanes Splat(double x)
  {
    return {_mm_set1_pd(x)};
  }
  static StereoLanes Load(const double* pair)
  {
    return {_mm_loadu_pd(pair)};
  }
  void Store(double* pair) const
  {
    _mm_storeu_pd(pair, v);
  }
  double Left() const
  {
    return _mm_cvtsd_f64(v);
  }
  double Right() const
  {
    return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
  }

  friend StereoLanes operator+(StereoLanes a, StereoLanes b)
  {
    return {_mm_add_pd(a.v, b.v)};
  }
  friend StereoLanes operator-(StereoLanes a, StereoLanes b)
  {
    return {_mm_sub_pd(a.v, b.v)};
  }
  friend StereoLanes operator*(StereoLanes a, StereoLanes b)
  {
    return {_mm_mul_pd(a.v, b.v)};
  }
  friend StereoLanes operator/(StereoLanes a, StereoLanes b)
  {
    return {_mm_div_pd(a.v, b.v)};
  }
  // Flips the sign bit, as unary minus on a double does.
  friend StereoLanes operator-(StereoLanes a)
  {
    return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))};
  }

  // Per lane: ifTrue where a >= b, else ifFalse (a NaN compares false).
  static StereoLanes SelectGreaterEqual(StereoLanes a, StereoLanes b, StereoLanes ifTrue, StereoLanes ifFalse)
  {
    const __m128d mask = _mm_cmpge_pd(a.v, b.v);
    return {_mm_or_pd(_mm_and_pd(mask, ifTrue.v), _mm_andnot_pd(mask, ifFalse.v))};
  }
#else
  double l, r;

  static StereoLanes Make(double left, double right)
  {
    return {left, right};
  }
  static StereoLanes Splat(double x)
  {
    return {x, x};
  }
  static StereoLanes Load(const double* pair)
  {
    return {pair[0], pair[1]};
  }
  void Store(double* pair) const
  {
    pair[0] = l;
    pair[1] = r;
  }
  double Left() const
  {
    return l;
  }
  double Right() const
  {
    return r;
  }

  friend StereoLanes operator+(StereoLanes a, StereoLanes b)
  {
    return {a.l + b.l, a.r + b.r};
  }
  friend StereoLanes operator-(StereoLanes a, StereoLanes b)
  {
    return {a.l - b.l, a.r - b.r};
  }
  friend StereoLanes operator*(StereoLanes a, StereoLanes b)
  {
    return {a.l * b.l, a.r * b.r};
  }
  friend StereoLanes operator/(StereoLanes a, StereoLanes b)
  {
    return {a.l / b.l, a.r / b.r};
  }
  friend StereoLanes operator-(StereoLanes a)
  {
    return {-a.l, -a.r};
  }

  static StereoLanes SelectGreaterEqual(StereoLanes a, StereoLanes b, StereoLanes ifTrue, StereoLanes ifFalse)
  {
    return {a.l >= b.l ? ifTrue.l : ifFalse.l, a.r >= b.r ? ifTrue.r : ifFalse.r};
  }
#endif
};
