// What every RasterBlit implementation does before compositing: the
// rectangle clipped to both images, and the weight as an 8-bit mask level.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace RasterBlitSetup {

// Clips the w x h copy from (sx, sy) of a srcW x srcH image to (dx, dy) of a
// dstW x dstH image, in 64 bits so that no coordinate arithmetic can
// overflow. False when nothing is left.
inline bool Clip(int srcW, int srcH, int dstW, int dstH, int64_t& sx, int64_t& sy, int64_t& dx, int64_t& dy, int64_t& w,
                 int64_t& h)
{
  if (sx < 0)
  {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0)
  {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  if (dx < 0)
  {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0)
  {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  w = std::min({w, int64_t(srcW) - sx, int64_t(dstW) - dx});
  h = std::min({h, int64_t(srcH) - sy, int64_t(dstH) - dy});
  return w > 0 && h > 0;
}

// The weight as a mask level: none at 1 and above, else lround(weight *
// 255). False when the weight leaves nothing to composite (also NaN).
inline bool WeightMask(float weight, bool* masked, uint32_t* level)
{
  *masked = false;
  *level = 255;
  if (!(weight > 0.0f)) return false;
  if (weight >= 1.0f) return true;
  const long rounded = std::lround(double(weight) * 255.0);
  if (rounded <= 0) return false;
  *masked = true;
  *level = uint32_t(rounded);
  return true;
}

}  // namespace RasterBlitSetup
