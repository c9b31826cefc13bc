// Composites a rectangle of one image onto another with a weight and a blend
// mode. Both areas are clipped to their images' bounds first, so any
// rectangle is safe; nothing outside either image is read or written.
#pragma once

class RasterImage;

enum class ERasterBlend
{
  kOver,     // source over destination, source alpha times weight
  kCopy,     // source replaces destination, alpha ignored; weight mixes
  kAdditive, // destination plus source, scaled by source alpha times weight
  kDodge,    // colour dodge, scaled by source alpha times weight
};

// Copies w x h pixels from src at (srcX, srcY) onto dst at (dstX, dstY).
// weight is bounded to 0..1 (NaN counts as 0, which changes nothing).
// Returns false when nothing was composited.
bool RasterBlit(const RasterImage& src, int srcX, int srcY, int w, int h,
                RasterImage& dst, int dstX, int dstY, ERasterBlend mode, float weight);
