// Composites a rectangle of one image onto another with a weight and a blend
// mode. Both areas are clipped to their images' bounds first, so any
// rectangle is safe; nothing outside either image is read or written.
#pragma once

class RasterImage;
class RasterScaledArea;

enum class ERasterBlend
{
  kOver,      // source over destination, source alpha times weight
  kCopy,      // source replaces destination, alpha ignored; weight mixes
  kAdditive,  // destination plus source, scaled by source alpha times weight
  kDodge,     // colour dodge, scaled by source alpha times weight
};

// Copies w x h pixels from src at (srcX, srcY) onto dst at (dstX, dstY).
// weight is bounded to 0..1 (NaN counts as 0, which changes nothing).
// Returns false when nothing was composited.
bool RasterBlit(const RasterImage& src, int srcX, int srcY, int w, int h, RasterImage& dst, int dstX, int dstY,
                ERasterBlend mode, float weight);

// Composites `area` enlarged or reduced by its scale, its top-left corner at
// the device position (originX, originY) of dst (fractions allowed), onto the
// device pixels [clipL, clipR) x [clipT, clipB) of dst (cut to dst's bounds).
// Modes and weight as for RasterBlit. Returns false when nothing was
// composited.
bool RasterBlitScaled(RasterScaledArea& area, double originX, double originY, RasterImage& dst, int clipL, int clipT,
                      int clipR, int clipB, ERasterBlend mode, float weight);
