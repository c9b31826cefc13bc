// RasterImage's views for pixman: the pixels as premultiplied ARGB, the same
// pixels with alpha ignored, and the 1x1 weight mask.
#include <pixman.h>

#include "framework/raster/RasterImage.h"

bool RasterImage::AttachViews()
{
  const int stride = mWidth * int(sizeof(uint32_t));
  mImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, mWidth, mHeight, mPixels, stride);
  mOpaqueView = pixman_image_create_bits(PIXMAN_x8r8g8b8, mWidth, mHeight, mPixels, stride);
  mWeightMask = pixman_image_create_bits(PIXMAN_a8, 1, 1, reinterpret_cast<uint32_t*>(mWeightBits), 4);
  if (mWeightMask) pixman_image_set_repeat(mWeightMask, PIXMAN_REPEAT_NORMAL);
  return mImage && mOpaqueView && mWeightMask;
}

void RasterImage::ReleaseViews()
{
  if (mWeightMask) pixman_image_unref(mWeightMask);
  if (mOpaqueView) pixman_image_unref(mOpaqueView);
  if (mImage) pixman_image_unref(mImage);
  mWeightMask = mOpaqueView = mImage = nullptr;
}
