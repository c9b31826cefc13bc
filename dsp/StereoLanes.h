// Two doubles, channel 0 and channel 1, that go through the same IEEE
// operations together. With VARNOK_SIMD they are the two lanes of one
// register: SSE2 on x86-64, NEON on aarch64 (both part of every CPU of
// their kind); otherwise a pair of plain doubles. Every operation is the
// lane-wise IEEE operation, so every form gives the same digits as the same
// maths run on one double (dsp/ScalarLane.h): the signal maths is written
// once over the value type and this is the only place that knows the
// instruction set.
#pragma once

#if VARNOK_SIMD && defined(__aarch64__)
#include <arm_neon.h>
#define VARNOK_NEON 1
#elif VARNOK_SIMD
#include <emmintrin.h>
#endif

#include "dsp/ScalarLane.h"

struct StereoLanes
{
  static constexpr int kLanes = 2;

#if VARNOK_NEON
  static constexpr const char* kInstructionSet = "NEON";

  float64x2_t v;

  StereoLanes() = default;
  StereoLanes(float64x2_t lanes) : v(lanes) {}
  // Both lanes hold x.
  explicit StereoLanes(double x) : v(vdupq_n_f64(x)) {}

  static StereoLanes Make(double left, double right)
  {
    return {vsetq_lane_f64(right, vdupq_n_f64(left), 1)};
  }
  static StereoLanes Splat(double x)
  {
    return StereoLanes(x);
  }
  double Left() const
  {
    return vgetq_lane_f64(v, 0);
  }
  double Right() const
  {
    return vgetq_lane_f64(v, 1);
  }

  friend StereoLanes operator+(StereoLanes a, StereoLanes b)
  {
    return {vaddq_f64(a.v, b.v)};
  }
  friend StereoLanes operator-(StereoLanes a, StereoLanes b)
  {
    return {vsubq_f64(a.v, b.v)};
  }
  friend StereoLanes operator*(StereoLanes a, StereoLanes b)
  {
    return {vmulq_f64(a.v, b.v)};
  }
  friend StereoLanes operator/(StereoLanes a, StereoLanes b)
  {
    return {vdivq_f64(a.v, b.v)};
  }
  friend StereoLanes operator-(StereoLanes a)
  {
    return {vnegq_f64(a.v)};
  }

  friend StereoLanes SelectGreaterEqual(StereoLanes a, StereoLanes b, StereoLanes ifTrue, StereoLanes ifFalse)
  {
    return {vbslq_f64(vcgeq_f64(a.v, b.v), ifTrue.v, ifFalse.v)};
  }
  friend StereoLanes Abs(StereoLanes a)
  {
    return {vabsq_f64(a.v)};
  }
  // Not vmaxq_f64 / vminq_f64: those give a NaN when either input is one
  // (and vmaxnmq_f64 the number), where the second operand must win.
  friend StereoLanes MaxOrSecond(StereoLanes a, StereoLanes b)
  {
    return {vbslq_f64(vcgtq_f64(a.v, b.v), a.v, b.v)};
  }
  friend StereoLanes MinOrSecond(StereoLanes a, StereoLanes b)
  {
    return {vbslq_f64(vcltq_f64(a.v, b.v), a.v, b.v)};
  }
  friend StereoLanes SignOppositeTo(StereoLanes magnitude, StereoLanes y)
  {
    const uint64x2_t sign = vdupq_n_u64(0x8000000000000000u);
    return {vreinterpretq_f64_u64(
        vorrq_u64(vreinterpretq_u64_f64(magnitude.v), vbicq_u64(sign, vreinterpretq_u64_f64(y.v))))};
  }

  friend void LookUpNeighbours(const double* table, StereoLanes position, StereoLanes& whole, StereoLanes& at,
                               StereoLanes& next)
  {
    const int64x2_t index = vcvtq_s64_f64(position.v);  // truncated towards zero
    const double* row0 = table + vgetq_lane_s64(index, 0);
    const double* row1 = table + vgetq_lane_s64(index, 1);
    const float64x2_t pair0 = vld1q_f64(row0);  // entries i0, i0 + 1
    const float64x2_t pair1 = vld1q_f64(row1);
    whole = {vcvtq_f64_s64(index)};
    at = {vzip1q_f64(pair0, pair1)};
    next = {vzip2q_f64(pair0, pair1)};
  }
#elif VARNOK_SIMD
  static constexpr const char* kInstructionSet = "SSE2";

  __m128d v;

  StereoLanes() = default;
  StereoLanes(__m128d lanes) : v(lanes) {}
  // Both lanes hold x.
  explicit StereoLanes(double x) : v(_mm_set1_pd(x)) {}

  static StereoLanes Make(double left, double right)
  {
    return {_mm_set_pd(right, left)};
  }
  static StereoLanes Splat(double x)
  {
    return StereoLanes(x);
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
  friend StereoLanes operator-(StereoLanes a)
  {
    return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))};
  }

  friend StereoLanes SelectGreaterEqual(StereoLanes a, StereoLanes b, StereoLanes ifTrue, StereoLanes ifFalse)
  {
    const __m128d mask = _mm_cmpge_pd(a.v, b.v);
    return {_mm_or_pd(_mm_and_pd(mask, ifTrue.v), _mm_andnot_pd(mask, ifFalse.v))};
  }
  friend StereoLanes Abs(StereoLanes a)
  {
    return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)};
  }
  friend StereoLanes MaxOrSecond(StereoLanes a, StereoLanes b)
  {
    return {_mm_max_pd(a.v, b.v)};
  }
  friend StereoLanes MinOrSecond(StereoLanes a, StereoLanes b)
  {
    return {_mm_min_pd(a.v, b.v)};
  }
  friend StereoLanes SignOppositeTo(StereoLanes magnitude, StereoLanes y)
  {
    return {_mm_or_pd(magnitude.v, _mm_andnot_pd(y.v, _mm_set1_pd(-0.0)))};
  }

  friend void LookUpNeighbours(const double* table, StereoLanes position, StereoLanes& whole, StereoLanes& at,
                               StereoLanes& next)
  {
    const __m128i index = _mm_cvttpd_epi32(position.v);
    // Non-negative, so taken as unsigned: the 32-bit move already clears the
    // upper half and no sign extension is needed before the address.
    const unsigned i0 = static_cast<unsigned>(_mm_cvtsi128_si32(index));
    const unsigned i1 = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)));
    const __m128d pair0 = _mm_loadu_pd(table + i0);  // entries i0, i0 + 1
    const __m128d pair1 = _mm_loadu_pd(table + i1);
    whole = {_mm_cvtepi32_pd(index)};
    at = {_mm_unpacklo_pd(pair0, pair1)};
    next = {_mm_unpackhi_pd(pair0, pair1)};
  }
#else
  static constexpr const char* kInstructionSet = "scalar";

  double l, r;

  StereoLanes() = default;
  StereoLanes(double left, double right) : l(left), r(right) {}
  explicit StereoLanes(double x) : l(x), r(x) {}

  static StereoLanes Make(double left, double right)
  {
    return {left, right};
  }
  static StereoLanes Splat(double x)
  {
    return StereoLanes(x);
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

  friend StereoLanes SelectGreaterEqual(StereoLanes a, StereoLanes b, StereoLanes ifTrue, StereoLanes ifFalse)
  {
    return {SelectGreaterEqual(a.l, b.l, ifTrue.l, ifFalse.l), SelectGreaterEqual(a.r, b.r, ifTrue.r, ifFalse.r)};
  }
  friend StereoLanes Abs(StereoLanes a)
  {
    return {Abs(a.l), Abs(a.r)};
  }
  friend StereoLanes MaxOrSecond(StereoLanes a, StereoLanes b)
  {
    return {MaxOrSecond(a.l, b.l), MaxOrSecond(a.r, b.r)};
  }
  friend StereoLanes MinOrSecond(StereoLanes a, StereoLanes b)
  {
    return {MinOrSecond(a.l, b.l), MinOrSecond(a.r, b.r)};
  }
  friend StereoLanes SignOppositeTo(StereoLanes magnitude, StereoLanes y)
  {
    return {SignOppositeTo(magnitude.l, y.l), SignOppositeTo(magnitude.r, y.r)};
  }
  friend void LookUpNeighbours(const double* table, StereoLanes position, StereoLanes& whole, StereoLanes& at,
                               StereoLanes& next)
  {
    LookUpNeighbours(table, position.l, whole.l, at.l, next.l);
    LookUpNeighbours(table, position.r, whole.r, at.r, next.r);
  }
#endif

  // f on each lane's value, as plain doubles (the C library's tan, a
  // single-precision step).
  template <class F>
  friend StereoLanes PerLane(StereoLanes x, F f)
  {
    return Make(f(x.Left()), f(x.Right()));
  }
};
