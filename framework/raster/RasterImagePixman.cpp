// RasterImage's views for pixman: the pixels as premultiplied ARGB, the same
// pixels with alpha ignored, and the 1x1 weight mask.
#include <new>

#include "framework/raster/RasterViewsPixman.h"

bool RasterImage::AttachViews()
{
  mViews = new (std::nothrow) Views;
  if (!mViews) return false;
  const int stride = mWidth * int(sizeof(uint32_t));
  mViews->image = pixman_image_create_bits(PIXMAN_a8r8g8b8, mWidth, mHeight, mPixels, stride);
  mViews->opaqueView = pixman_image_create_bits(PIXMAN_x8r8g8b8, mWidth, mHeight, mPixels, stride);
  mViews->weightMask = pixman_image_create_bits(PIXMAN_a8, 1, 1, reinterpret_cast<uint32_t*>(mViews->weightBits), 4);
  if (mViews->weightMask) pixman_image_set_repeat(mViews->weightMask, PIXMAN_REPEAT_NORMAL);
  return mViews->image && mViews->opaqueView && mViews->weightMask;
}

void RasterImage::ReleaseViews()
{
  if (!mViews) return;
  if (mViews->weightMask) pixman_image_unref(mViews->weightMask);
  if (mViews->opaqueView) pixman_image_unref(mViews->opaqueView);
  if (mViews->image) pixman_image_unref(mViews->image);
  delete mViews;
  mViews = nullptr;
}
