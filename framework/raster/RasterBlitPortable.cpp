// RasterBlit and RasterBlitScaled in portable code, for platforms without
// the compositing library: unscaled drawing gives that library's pixels
// exactly (RasterCombine.h); scaled drawing smooths by its own filters
// (bilinear when enlarged, box when reduced), so it looks the same without
// being the same to the bit.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/raster/RasterBlit.h"
#include "framework/raster/RasterBlitSetup.h"
#include "framework/raster/RasterCombine.h"
#include "framework/raster/RasterImage.h"
#include "framework/raster/RasterScaledArea.h"

namespace {

struct Compositing
{
  ERasterBlend mode = ERasterBlend::kOver;
  bool opaque = false;  // the source's alpha read as opaque (kCopy)
  bool masked = false;  // the source scaled by level / 255
  uint32_t level = 255;
};

// False when the weight leaves nothing to composite.
bool CompositingFor(ERasterBlend mode, float weight, Compositing* out)
{
  if (!RasterBlitSetup::WeightMask(weight, &out->masked, &out->level)) return false;
  out->mode = mode;
  out->opaque = mode == ERasterBlend::kCopy;
  return true;
}

uint32_t Apply(const Compositing& c, uint32_t s, uint32_t d)
{
  return RasterCombine::Composite(c.mode, s, c.opaque, c.masked, c.level, d);
}

// Weighted sum of premultiplied pixels, per channel.
struct Accumulator
{
  double channel[4] = {0.0, 0.0, 0.0, 0.0};

  void Add(uint32_t p, double weight)
  {
    for (int i = 0; i < 4; ++i) channel[i] += weight * double((p >> (8 * i)) & 0xff);
  }
  uint32_t Pixel() const
  {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
    {
      const long v = std::lround(channel[i]);
      out |= uint32_t(std::clamp(v, 0L, 255L)) << (8 * i);
    }
    // Rounding each channel alone can leave a colour above its alpha.
    const uint32_t a = out >> 24;
    for (int i = 0; i < 3; ++i)
      if (((out >> (8 * i)) & 0xff) > a) out = (out & ~(0xffu << (8 * i))) | (a << (8 * i));
    return out;
  }
};

// Source positions [from, to) of one axis, edge pixels repeated outward:
// calls take(index, weight) with weights summing to 1.
template <typename Take>
void BoxTaps(double from, double to, int size, Take take)
{
  const double length = to - from;
  for (double cell = std::floor(from); cell < to; cell += 1.0)
  {
    const double overlap = std::min(to, cell + 1.0) - std::max(from, cell);
    if (overlap <= 0.0) continue;
    const int index = int(std::clamp(cell, 0.0, double(size - 1)));
    take(index, overlap / length);
  }
}

// The two neighbours of the position `at` (pixel centres at i + 0.5), edge
// pixels repeated outward.
template <typename Take>
void BilinearTaps(double at, int size, Take take)
{
  const double u = at - 0.5;
  const double left = std::floor(u);
  const double f = u - left;
  const int i0 = int(std::clamp(left, 0.0, double(size - 1)));
  const int i1 = int(std::clamp(left + 1.0, 0.0, double(size - 1)));
  take(i0, 1.0 - f);
  take(i1, f);
}

template <typename Take>
void Taps(double from, double to, double scale, int size, Take take)
{
  if (scale < 1.0)
    BoxTaps(from, to, size, take);
  else
    BilinearTaps(0.5 * (from + to), size, take);
}

}  // namespace

class RasterBlitter
{
public:
  static bool BlitScaled(RasterScaledArea& area, double originX, double originY, RasterImage& dst, int clipL, int clipT,
                         int clipR, int clipB, ERasterBlend mode, float weight)
  {
    if (!std::isfinite(originX) || !std::isfinite(originY)) return false;
    const int l = std::max(clipL, 0), t = std::max(clipT, 0);
    const int r = std::min(clipR, dst.mWidth), b = std::min(clipB, dst.mHeight);
    if (r <= l || b <= t) return false;
    Compositing c;
    if (!CompositingFor(mode, weight, &c)) return false;

    const RasterImage& src = *area.mSource;
    const double k = 1.0 / area.mScale;
    for (int y = t; y < b; ++y)
    {
      uint32_t* row = dst.mPixels + int64_t(y) * dst.mRowSpan;
      const double top = (y - originY) * k, bottom = (y + 1 - originY) * k;
      for (int x = l; x < r; ++x)
      {
        const double left = (x - originX) * k, right = (x + 1 - originX) * k;
        Accumulator sum;
        Taps(top, bottom, area.mScale, area.mH, [&](int sy, double wy) {
          const uint32_t* srcRow = src.mPixels + int64_t(area.mY + sy) * src.mRowSpan + area.mX;
          Taps(left, right, area.mScale, area.mW, [&](int sx, double wx) { sum.Add(srcRow[sx], wx * wy); });
        });
        row[x] = Apply(c, sum.Pixel(), row[x]);
      }
    }
    return true;
  }

  static bool Blit(const RasterImage& src, int srcX, int srcY, int w, int h, RasterImage& dst, int dstX, int dstY,
                   ERasterBlend mode, float weight)
  {
    int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, cw = w, ch = h;
    if (!RasterBlitSetup::Clip(src.mWidth, src.mHeight, dst.mWidth, dst.mHeight, sx, sy, dx, dy, cw, ch)) return false;
    Compositing c;
    if (!CompositingFor(mode, weight, &c)) return false;

    for (int64_t y = 0; y < ch; ++y)
    {
      const uint32_t* from = src.mPixels + (sy + y) * src.mRowSpan + sx;
      uint32_t* to = dst.mPixels + (dy + y) * dst.mRowSpan + dx;
      for (int64_t x = 0; x < cw; ++x) to[x] = Apply(c, from[x], to[x]);
    }
    return true;
  }
};

bool RasterBlit(const RasterImage& src, int srcX, int srcY, int w, int h, RasterImage& dst, int dstX, int dstY,
                ERasterBlend mode, float weight)
{
  return RasterBlitter::Blit(src, srcX, srcY, w, h, dst, dstX, dstY, mode, weight);
}

bool RasterBlitScaled(RasterScaledArea& area, double originX, double originY, RasterImage& dst, int clipL, int clipT,
                      int clipR, int clipB, ERasterBlend mode, float weight)
{
  return RasterBlitter::BlitScaled(area, originX, originY, dst, clipL, clipT, clipR, clipB, mode, weight);
}
