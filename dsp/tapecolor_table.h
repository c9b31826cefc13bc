// The tape-colour shaper: its curve as a table, Shape, the shaping function
// that reads it (on any lane type), ShapeSample, its form on one double, and
// ShapeSampleFn, its wrapper for the oversampler. The curve is a memoryless,
// odd-symmetric soft clipper that squeezes the whole input axis into 0..1
// (a / (a + 3)) and looks the result up in a 100-point table, inverting the
// sign on the way out.
#pragma once

#include <bit>
#include <cstdint>

#include "dsp/ScalarLane.h"

struct ShaperTable
{
  float start;         // compressed input at which values[] begins
  float scale;         // table positions per unit of compressed input
  std::int32_t count;  // entries the lookup reads
  float values[100];   // the curve, one entry per table position (strictly rising)
};

// The tape-colour curve.
inline constexpr ShaperTable kTapeColorCurve = {
    0.0f,
    101.97000122070312f,
    100,
    {0.0f,         0.0051002656f, 0.010382984f, 0.015465433f, 0.020715594f, 0.025780076f, 0.030998701f, 0.036045104f,
     0.04123315f,  0.046261378f,  0.05141974f,  0.056429736f, 0.061559256f, 0.06655097f,  0.071652435f, 0.07662585f,
     0.081700005f, 0.086655095f,  0.09170263f,  0.09663941f,  0.10166098f,  0.10657946f,  0.11157567f,  0.11647588f,
     0.1214473f,   0.12632927f,   0.13127644f,  0.13614021f,  0.14106365f,  0.14590925f,  0.1508094f,   0.1556369f,
     0.16051424f,  0.16532369f,   0.1701786f,   0.17497006f,  0.17980295f,  0.18457647f,  0.18938772f,  0.19414334f,
     0.19893329f,  0.20367108f,   0.20844004f,  0.21316008f,  0.21790834f,  0.22261068f,  0.22733854f,  0.23202324f,
     0.23673096f,  0.24139808f,   0.24608591f,  0.2507355f,   0.25540367f,  0.26003578f,  0.2646845f,   0.2692992f,
     0.27392867f,  0.278526f,     0.28313643f,  0.28771642f,  0.29230797f,  0.2968707f,   0.30144352f,  0.30598903f,
     0.31054327f,  0.31507158f,   0.31960738f,  0.32411852f,  0.32863605f,  0.3331301f,   0.3376294f,   0.34210634f,
     0.34658757f,  0.35104746f,   0.3555107f,   0.35995355f,  0.36439893f,  0.36882472f,  0.37325227f,  0.37766108f,
     0.3820709f,   0.38646272f,   0.39085487f,  0.39522967f,  0.3996042f,   0.40396205f,  0.408319f,    0.41265985f,
     0.41699928f,  0.42132315f,   0.42564508f,  0.429952f,    0.43425646f,  0.43854633f,  0.44283336f,  0.4471062f,
     0.4513758f,   0.45563164f,   0.4598838f,   0.46412256f}};

// Both half-waves use the same curve; the two slots allow different ones.
inline constexpr ShaperTable clippingtable[2] = {kTapeColorCurve, kTapeColorCurve};

// Entry 0 serves inputs that are not negative (including -0.0 and NaN), entry 1
// negative ones. Constant-initialised, so it is ready before any static
// constructor runs.
inline constexpr const ShaperTable* cliptable[2] = {&clippingtable[0], &clippingtable[1]};

namespace shaper_detail {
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

// The curve's entries widened to double (exact); the last entry repeats once
// past the end, so the lookup at the last position reads a finite neighbour.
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
}  // namespace shaper_detail

// The shaper reads one curve for both half-waves, which makes no difference
// while both slots are equal.
static_assert(shaper_detail::SameCurve(clippingtable[0], clippingtable[1]),
              "Shape assumes one curve for both half-waves");
static_assert(shaper_detail::NoSignBit(clippingtable[0]), "Shape assumes no entry has its sign bit set");
static_assert(clippingtable[0].count == 100, "the position clamp in Shape assumes 100 entries");

// Shape in two steps: the table position of y, then the curve there. Shape(y)
// is ShapeAtPosition(y, ShapePosition(y)); a caller may take the first step
// early, so that its division overlaps other work.
template <class V>
inline V ShapePosition(V y)
{
  const ShaperTable& table = clippingtable[0];
  const V a = Abs(y);
  const V u = a / (a + V(3.0));  // NaN for an infinite or NaN input
  const V p = (u - V(static_cast<double>(table.start))) * V(static_cast<double>(table.scale));

  // p is at least 0 or NaN (u = a / (a + 3) >= 0). The curve is entry 0 for a
  // NaN position, the last entry from the last position on, and the
  // interpolation in between. Clamping p to 0..99 (a NaN becomes 0) gives the
  // same values: at 0 and at 99 the fraction is 0, and next * 0 + 1 * at is
  // at exactly (next is finite: the last entry repeats past the end).
  return MinOrSecond(MaxOrSecond(p, V(0.0)), V(static_cast<double>(table.count - 1)));
}

template <class V>
inline V ShapeAtPosition(V y, V position)
{
  using shaper_detail::kWideCurve;
  V whole, at, next;
  LookUpNeighbours(kWideCurve.values, position, whole, at, next);
  const V frac = position - whole;
  const V v = next * frac + (V(1.0) - frac) * at;

  // v's own sign bit is clear: the entries and both weights are +0 or more.
  return SignOppositeTo(v, y);
}

// The shaper on any lane type (a plain double, StereoLanes, ...). Pure; every
// value (NaN and infinities included) gives a finite result whose sign is
// opposite to the input's sign bit.
template <class V>
inline V Shape(V y)
{
  return ShapeAtPosition(y, ShapePosition(y));
}

// Shapes one sample.
inline double ShapeSample(double y)
{
  return Shape(y);
}

// ShapeSample as a function object, for callers that take the per-sample
// function as a template parameter (a direct, inlinable call).
struct ShapeSampleFn
{
  double operator()(double y) const { return ShapeSample(y); }
};
