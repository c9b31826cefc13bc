/*
 * Clips a copy rectangle to both images, then hands it to pixman as a single composite call.
 * Weight and blend mode only select that call's mask, operator and source view. A weight below 1
 * goes through a byte stored in dst, so weighted calls onto one dst must not overlap in time.
 */
#include "framework/raster/RasterBlit.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/raster/RasterImage.h"

class RasterBlitter
{
public:
  static bool Blit(const RasterImage& src, int srcX, int srcY, int w, int h, RasterImage& dst, int dstX,
                   int dstY, ERasterBlend mode, float weight)
  {
    // Clip in 64 bits so that no coordinate arithmetic can overflow.
    int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, cw = w, ch = h;
    // With srcX -3, dstX 5 and w 10, this gives sx 0, dx 8, cw 7.
    if (sx < 0) { dx -= sx; cw += sx; sx = 0; }
    if (sy < 0) { dy -= sy; ch += sy; sy = 0; }
    // Runs after the source steps: it can only raise sx, so sx stays non-negative.
    if (dx < 0) { sx -= dx; cw += dx; dx = 0; }
    if (dy < 0) { sy -= dy; ch += dy; dy = 0; }
    cw = std::min({cw, int64_t(src.mWidth) - sx, int64_t(dst.mWidth) - dx});
    ch = std::min({ch, int64_t(src.mHeight) - sy, int64_t(dst.mHeight) - dy});
    // Also catches negative sizes and rectangles starting beyond an edge, where the minimum drops
    // below 1.
    if (cw <= 0 || ch <= 0) return false;

    if (!(weight > 0.0f)) return false; // also NaN
    pixman_image_t* mask = nullptr;
    if (weight < 1.0f)
    {
      const long level = std::lround(double(weight) * 255.0);
      // Weight 0.5 gives level 128; 0.001 rounds to 0 and draws nothing.
      if (level <= 0) return false;
      dst.mWeightBits[0] = uint8_t(level);
      mask = dst.mWeightMask;
    }

    pixman_op_t op = PIXMAN_OP_OVER;
    pixman_image_t* source = src.mImage;
    switch (mode)
    {
    case ERasterBlend::kOver: break;
    // An opaque view of the source composited "over" is a plain copy at full
    // weight and a mix by the weight alone below it.
    case ERasterBlend::kCopy: source = src.mOpaqueView; break;
    case ERasterBlend::kAdditive: op = PIXMAN_OP_ADD; break;
    case ERasterBlend::kDodge: op = PIXMAN_OP_COLOR_DODGE; break;
    }

    pixman_image_composite32(op, source, mask, dst.mImage, int32_t(sx), int32_t(sy), 0, 0, int32_t(dx),
                             int32_t(dy), int32_t(cw), int32_t(ch));
    return true;
  }
};

bool RasterBlit(const RasterImage& src, int srcX, int srcY, int w, int h, RasterImage& dst, int dstX, int dstY,
                ERasterBlend mode, float weight)
{
  return RasterBlitter::Blit(src, srcX, srcY, w, h, dst, dstX, dstY, mode, weight);
}
