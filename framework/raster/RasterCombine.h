// One pixel composited onto another in 8-bit premultiplied ARGB, with the
// rounding of the compositing library the Linux build uses, so that a
// platform without it draws the same pixels (the tests hold the two equal).
#pragma once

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

// The separable colour dodge on the 255 * 255 scale.
constexpr int32_t DodgeTerm(int32_t d, int32_t da, int32_t s, int32_t sa)
{
  if (d == 0) return 0;
  if (sa * d >= da * (sa - s)) return da * sa;
  if (sa - s == 0) return da * sa;
  return sa * ((d * sa) / (sa - s));
}

constexpr uint32_t Dodge(uint32_t s, uint32_t d)
{
  const int32_t sa = int32_t(Channel(s, 24)), da = int32_t(Channel(d, 24));
  const int32_t isa = 255 - sa, ida = 255 - da;
  auto clamp = [](int32_t v) { return uint32_t(v < 0 ? 0 : (v > 255 * 255 ? 255 * 255 : v)); };
  uint32_t out = DivOneUn8(clamp(da * 0xff + sa * 0xff - sa * da)) << 24;
  for (int shift = 0; shift < 24; shift += 8)
  {
    const int32_t sc = int32_t(Channel(s, shift)), dc = int32_t(Channel(d, shift));
    out |= DivOneUn8(clamp(isa * dc + ida * sc + DodgeTerm(dc, da, sc, sa))) << shift;
  }
  return out;
}

// s (alpha ignored when `opaque`), scaled by the weight level unless
// unmasked, composited onto d by `mode`.
constexpr uint32_t Composite(ERasterBlend mode, uint32_t s, bool opaque, bool masked, uint32_t level, uint32_t d)
{
  if (opaque) s |= 0xff000000u;
  if (masked) s = MulPixel(s, level);
  switch (mode)
  {
    case ERasterBlend::kOver:
    case ERasterBlend::kCopy: return Over(s, d);
    case ERasterBlend::kAdditive: return Add(s, d);
    case ERasterBlend::kDodge: return Dodge(s, d);
  }
  return d;
}

}  // namespace RasterCombine
