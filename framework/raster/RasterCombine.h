// One pixel composited onto another in 8-bit premultiplied ARGB, with the
// rounding of the compositing library the Linux build uses, so that a
// platform without it draws the same pixels (the tests hold the two equal).
#pragma once

#include <cfloat>
#include <cstdint>

#include "framework/raster/RasterBlit.h"

namespace RasterCombine {

// x * y / 255, rounded to nearest.
constexpr uint32_t MulUn8(uint32_t x, uint32_t y)
{
  const uint32_t t = x * y + 0x80;
  return ((t >> 8) + t) >> 8;
}

// A value on the 255 * 255 scale back to 0..255, rounded to nearest.
constexpr uint32_t DivOneUn8(uint32_t x)
{
  return ((x + 0x80) + ((x + 0x80) >> 8)) >> 8;
}

constexpr uint32_t Channel(uint32_t p, int shift)
{
  return (p >> shift) & 0xff;
}

// Every channel of p times m / 255.
constexpr uint32_t MulPixel(uint32_t p, uint32_t m)
{
  return (MulUn8(Channel(p, 24), m) << 24) | (MulUn8(Channel(p, 16), m) << 16) | (MulUn8(Channel(p, 8), m) << 8) |
         MulUn8(Channel(p, 0), m);
}

constexpr uint32_t Over(uint32_t s, uint32_t d)
{
  const uint32_t inverse = 255 - Channel(s, 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
  {
    const uint32_t c = MulUn8(Channel(d, shift), inverse) + Channel(s, shift);
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

constexpr uint32_t Add(uint32_t s, uint32_t d)
{
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
  {
    const uint32_t c = Channel(s, shift) + Channel(d, shift);
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

// Colour dodge runs in single-precision floats there, each channel read as
// value * (1 / 255) and written back as the truncated value * 256 less its
// overflow bit.
inline float UnitOf(uint32_t c)
{
  return float(c) * (1.f / 255.f);
}

inline uint32_t Un8Of(float f)
{
  if (f > 1.0f) f = 1.0f;
  if (f < 0.0f) f = 0.0f;
  uint32_t u = uint32_t(f * 256.0f);
  u -= u >> 8;
  return u;
}

inline bool IsZero(float f)
{
  return -FLT_MIN < f && f < FLT_MIN;
}

inline float DodgeTerm(float sa, float s, float da, float d)
{
  if (IsZero(d)) return 0.0f;
  if (d * sa >= sa * da - s * da) return sa * da;
  if (IsZero(sa - s)) return sa * da;
  return sa * sa * d / (sa - s);
}

// s weighted by maskLevel / 255 when masked, in floats like the rest.
inline uint32_t Dodge(uint32_t s, uint32_t maskLevel, bool masked, uint32_t d)
{
  float m = masked ? UnitOf(maskLevel) : 1.0f;
  float sa = UnitOf(Channel(s, 24)), da = UnitOf(Channel(d, 24));
  if (masked) sa *= m;
  uint32_t out = Un8Of(da + sa - da * sa) << 24;
  for (int shift = 0; shift < 24; shift += 8)
  {
    float sc = UnitOf(Channel(s, shift));
    if (masked) sc *= m;
    const float dc = UnitOf(Channel(d, shift));
    const float f = (1 - sa) * dc + (1 - da) * sc;
    out |= Un8Of(f + DodgeTerm(sa, sc, da, dc)) << shift;
  }
  return out;
}

// s (alpha ignored when `opaque`), scaled by the weight level unless
// unmasked, composited onto d by `mode`.
inline uint32_t Composite(ERasterBlend mode, uint32_t s, bool opaque, bool masked, uint32_t level, uint32_t d)
{
  if (opaque) s |= 0xff000000u;
  if (mode == ERasterBlend::kDodge) return Dodge(s, level, masked, d);
  if (masked) s = MulPixel(s, level);
  return mode == ERasterBlend::kAdditive ? Add(s, d) : Over(s, d);
}

}  // namespace RasterCombine
