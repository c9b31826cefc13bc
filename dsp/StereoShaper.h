// ShapeSample on both lanes of a StereoLanes at once, to the last bit.
#pragma once

#include <bit>
#include <cstdint>

#include "dsp/StereoLanes.h"
#include "dsp/tapecolor_table.h"

namespace stereo_shaper_detail {
constexpr bool SameCurve(const ShaperTable& a, const ShaperTable& b)
{
  if (a.start != b.start || a.scale != b.scale || a.count != b.count) return false;
  for (int i = 0; i < 100; ++i)
    if (a.values[i] != b.values[i]) return false;
  return true;
}

// No entry is negative or -0: an interpolation between two of them then has
// its sign bit clear.
constexpr bool NoSignBit(const ShaperTable& t)
{
  for (int i = 0; i < 100; ++i)
    if (std::bit_cast<std::uint32_t>(t.values[i]) >> 31) return false;
  return true;
}

// The curve's entries widened to double (exact), so a lane's two neighbouring
// entries are one 16-byte load; the last entry repeats once past the end.
struct WideCurve
{
  double values[101];
};

constexpr WideCurve Widen(const ShaperTable& t)
{
  WideCurve w{};
  for (int i = 0; i < 100; ++i) w.values[i] = static_cast<double>(t.values[i]);
  w.values[100] = w.values[99];
  return w;
}

inline constexpr WideCurve kWideCurve = Widen(clippingtable[0]);
}  // namespace stereo_shaper_detail

// The lane form reads one curve for both half-waves; ShapeSample chooses a
// slot by the sign, which makes no difference while both slots are equal.
static_assert(stereo_shaper_detail::SameCurve(clippingtable[0], clippingtable[1]),
              "ShapeLanes assumes one curve for both half-waves");
static_assert(stereo_shaper_detail::NoSignBit(clippingtable[0]), "ShapeLanes assumes no entry has its sign bit set");

#if VARNOK_SIMD

namespace stereo_shaper_detail {
// Both lanes' constants as 16-byte table entries: each is one load that
// folds into the arithmetic instruction.
alignas(16) inline constexpr double kSignBit[2] = {-0.0, -0.0};
alignas(16) inline constexpr double kThree[2] = {3.0, 3.0};
alignas(16) inline constexpr double kOne[2] = {1.0, 1.0};
alignas(16) inline constexpr double kStart[2] = {static_cast<double>(clippingtable[0].start),
                                                 static_cast<double>(clippingtable[0].start)};
alignas(16) inline constexpr double kScale[2] = {static_cast<double>(clippingtable[0].scale),
                                                 static_cast<double>(clippingtable[0].scale)};
alignas(16) inline constexpr double kLastPosition[2] = {static_cast<double>(clippingtable[0].count - 1),
                                                        static_cast<double>(clippingtable[0].count - 1)};
}  // namespace stereo_shaper_detail

inline StereoLanes ShapeLanes(StereoLanes y)
{
  using namespace stereo_shaper_detail;
  static_assert(clippingtable[0].count == 100, "the position clamp below assumes 100 entries");
  const __m128d signMask = _mm_load_pd(kSignBit);
  const __m128d a = _mm_andnot_pd(signMask, y.v);
  const __m128d u = _mm_div_pd(a, _mm_add_pd(a, _mm_load_pd(kThree)));
  const __m128d p = _mm_mul_pd(_mm_sub_pd(u, _mm_load_pd(kStart)), _mm_load_pd(kScale));

  // p is at least 0 or NaN (u = a / (a + 3) >= 0). ShapeSample takes entry 0
  // for NaN, entry 99 from p = 99 on and interpolates in between. Clamping p
  // to 0..99 (maxpd gives its second operand, 0, for a NaN) gives the same
  // values: at 0 and at 99 the fraction is 0, and hi * 0 + 1 * lo is lo
  // exactly (hi is finite: entry 100 repeats entry 99).
  const __m128d position = _mm_min_pd(_mm_max_pd(p, _mm_setzero_pd()), _mm_load_pd(kLastPosition));
  const __m128i index = _mm_cvttpd_epi32(position);
  // 0..99, so taken as unsigned: the 32-bit move already clears the upper
  // half and no sign extension is needed before the address.
  const unsigned i0 = static_cast<unsigned>(_mm_cvtsi128_si32(index));
  const unsigned i1 = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)));
  const __m128d pair0 = _mm_loadu_pd(kWideCurve.values + i0);  // entries i0, i0 + 1
  const __m128d pair1 = _mm_loadu_pd(kWideCurve.values + i1);
  const __m128d lo = _mm_unpacklo_pd(pair0, pair1);
  const __m128d hi = _mm_unpackhi_pd(pair0, pair1);
  const __m128d frac = _mm_sub_pd(position, _mm_cvtepi32_pd(index));
  const __m128d v = _mm_add_pd(_mm_mul_pd(hi, frac), _mm_mul_pd(_mm_sub_pd(_mm_load_pd(kOne), frac), lo));

  // v with the sign opposite to y's sign bit. v's own sign bit is clear: the
  // entries and both weights are +0 or more, so v is |v| already.
  return {_mm_or_pd(v, _mm_andnot_pd(y.v, signMask))};
}

#else

inline StereoLanes ShapeLanes(StereoLanes y)
{
  return StereoLanes::Make(ShapeSample(y.Left()), ShapeSample(y.Right()));
}

#endif
