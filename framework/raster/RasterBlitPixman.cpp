// RasterBlit and RasterBlitScaled on pixman, through the images' and areas'
// pixman views (RasterViewsPixman.h).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/raster/RasterBlit.h"
#include "framework/raster/RasterBlitSetup.h"
#include "framework/raster/RasterViewsPixman.h"

class RasterBlitter
{
public:
  // The pixman operator, weight mask and source view for a mode and weight;
  // false when the weight leaves nothing to composite.
  static bool Compositing(ERasterBlend mode, float weight, RasterImage& dst, pixman_op_t* op, pixman_image_t** mask,
                          bool* opaque)
  {
    bool masked;
    uint32_t level;
    if (!RasterBlitSetup::WeightMask(weight, &masked, &level)) return false;
    *mask = nullptr;
    if (masked)
    {
      dst.mViews->weightBits[0] = uint8_t(level);
      *mask = dst.mViews->weightMask;
    }
    *op = PIXMAN_OP_OVER;
    *opaque = false;
    switch (mode)
    {
      case ERasterBlend::kOver: break;
      // An opaque view of the source composited "over" is a plain copy at full
      // weight and a mix by the weight alone below it.
      case ERasterBlend::kCopy: *opaque = true; break;
      case ERasterBlend::kAdditive: *op = PIXMAN_OP_ADD; break;
      case ERasterBlend::kDodge: *op = PIXMAN_OP_COLOR_DODGE; break;
    }
    return true;
  }

  static bool BlitScaled(RasterScaledArea& area, double originX, double originY, RasterImage& dst, int clipL, int clipT,
                         int clipR, int clipB, ERasterBlend mode, float weight)
  {
    if (!std::isfinite(originX) || !std::isfinite(originY)) return false;
    const int l = std::max(clipL, 0), t = std::max(clipT, 0);
    const int r = std::min(clipR, dst.mWidth), b = std::min(clipB, dst.mHeight);
    if (r <= l || b <= t) return false;

    pixman_op_t op;
    pixman_image_t* mask;
    bool opaque;
    if (!Compositing(mode, weight, dst, &op, &mask, &opaque)) return false;
    pixman_image_t* source = opaque ? area.mViews->opaqueView : area.mViews->image;

    // Device position d shows area position (d - origin) / scale. The
    // composite below hands the transform device positions (its source
    // offset equals the destination offset).
    const double k = 1.0 / area.mScale;
    pixman_f_transform_t ft;
    pixman_f_transform_init_identity(&ft);
    ft.m[0][0] = k;
    ft.m[0][2] = -originX * k;
    ft.m[1][1] = k;
    ft.m[1][2] = -originY * k;
    pixman_transform_t transform;
    if (!pixman_transform_from_pixman_f_transform(&transform, &ft)) return false;
    if (!pixman_image_set_transform(source, &transform)) return false;

    pixman_image_composite32(op, source, mask, dst.mViews->image, l, t, 0, 0, l, t, r - l, b - t);
    return true;
  }

  static bool Blit(const RasterImage& src, int srcX, int srcY, int w, int h, RasterImage& dst, int dstX, int dstY,
                   ERasterBlend mode, float weight)
  {
    int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, cw = w, ch = h;
    if (!RasterBlitSetup::Clip(src.mWidth, src.mHeight, dst.mWidth, dst.mHeight, sx, sy, dx, dy, cw, ch)) return false;

    pixman_op_t op;
    pixman_image_t* mask;
    bool opaque;
    if (!Compositing(mode, weight, dst, &op, &mask, &opaque)) return false;
    pixman_image_t* source = opaque ? src.mViews->opaqueView : src.mViews->image;

    pixman_image_composite32(op,
                             source,
                             mask,
                             dst.mViews->image,
                             int32_t(sx),
                             int32_t(sy),
                             0,
                             0,
                             int32_t(dx),
                             int32_t(dy),
                             int32_t(cw),
                             int32_t(ch));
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
