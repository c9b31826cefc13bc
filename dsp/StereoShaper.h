// ShapeSample on both lanes of a StereoLanes at once, to the last bit.
#pragma once

#include "dsp/StereoLanes.h"
#include "dsp/tapecolor_table.h"

namespace stereo_shaper_detail
{
constexpr bool SameCurve(const ShaperTable& a, const ShaperTable& b)
{
  if (a.start != b.start || a.scale != b.scale || a.count != b.count) return false;
  for (int i = 0; i < 100; ++i)
    if (a.values[i] != b.values[i]) return false;
  return true;
}

// The curve's entries widened to double (exact), so a lane's two neighbouring
// entries are one 16-byte load.
struct WideCurve
{
  double values[100];
};

constexpr WideCurve Widen(const ShaperTable& t)
{
  WideCurve w{};
  for (int i = 0; i < 100; ++i) w.values[i] = static_cast<double>(t.values[i]);
  return w;
}

inline constexpr WideCurve kWideCurve = Widen(clippingtable[0]);
} // namespace stereo_shaper_detail

// The lane form reads one curve for both half-waves; ShapeSample chooses a
// slot by the sign, which makes no difference while both slots are equal.
static_assert(stereo_shaper_detail::SameCurve(clippingtable[0], clippingtable[1]),
              "ShapeLanes assumes one curve for both half-waves");

#if VARNOK_SIMD

inline StereoLanes ShapeLanes(StereoLanes y)
{
  const ShaperTable& table = clippingtable[0];
  const __m128d signMask = _mm_set1_pd(-0.0);
  const __m128d a = _mm_andnot_pd(signMask, y.v);
  const __m128d u = _mm_div_pd(a, _mm_add_pd(a, _mm_set1_pd(3.0)));
  const __m128d p = _mm_mul_pd(_mm_sub_pd(u, _mm_set1_pd(static_cast<double>(table.start))),
                               _mm_set1_pd(static_cast<double>(table.scale)));

  // As ShapeSample: below the table when not p > -1 (NaN included), at its
  // top from count - 1 on, interpolated in between.
  const __m128d above = _mm_cmpgt_pd(p, _mm_set1_pd(-1.0));
  const __m128d top = _mm_and_pd(above, _mm_cmpge_pd(p, _mm_set1_pd(static_cast<double>(table.count - 1))));
  const __m128d inside = _mm_andnot_pd(top, above);
  // Outside the table the position is replaced by 0 so the conversion and
  // the lookups stay in range; those lanes take a table end below.
  const __m128d position = _mm_and_pd(inside, p);
  const __m128i index = _mm_cvttpd_epi32(position);
  const int i0 = _mm_cvtsi128_si32(index);
  const int i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1));
  const double* wide = stereo_shaper_detail::kWideCurve.values;
  const __m128d pair0 = _mm_loadu_pd(wide + i0);  // entries i0, i0 + 1
  const __m128d pair1 = _mm_loadu_pd(wide + i1);
  const __m128d lo = _mm_unpacklo_pd(pair0, pair1);
  const __m128d hi = _mm_unpackhi_pd(pair0, pair1);
  const __m128d frac = _mm_sub_pd(position, _mm_cvtepi32_pd(index));
  const __m128d interpolated =
    _mm_add_pd(_mm_mul_pd(hi, frac), _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(1.0), frac), lo));

  const __m128d first = _mm_set1_pd(static_cast<double>(table.values[0]));
  const __m128d last = _mm_set1_pd(static_cast<double>(table.values[table.count - 1]));
  __m128d v = _mm_and_pd(inside, interpolated);
  v = _mm_or_pd(v, _mm_and_pd(top, last));
  v = _mm_or_pd(v, _mm_andnot_pd(above, first));

  // |v| with the sign opposite to y's sign bit.
  const __m128d magnitude = _mm_andnot_pd(signMask, v);
  return {_mm_or_pd(magnitude, _mm_andnot_pd(y.v, signMask))};
}

#else

inline StereoLanes ShapeLanes(StereoLanes y)
{
  return StereoLanes::Make(ShapeSample(y.Left()), ShapeSample(y.Right()));
}

#endif
