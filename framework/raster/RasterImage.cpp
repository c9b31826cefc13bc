#include "framework/raster/RasterImage.h"

#include <pixman.h>

#include <cstdlib>
#include <new>

RasterImage* RasterImage::Create(int w, int h)
{
  if (w < 1 || h < 1 || w > kMaxDimension || h > kMaxDimension) return nullptr;
  if (int64_t(w) * h > kMaxPixels) return nullptr;

  RasterImage* image = new (std::nothrow) RasterImage;
  if (!image) return nullptr;
  image->mWidth = w;
  image->mHeight = h;
  image->mRowSpan = w;
  image->mPixels = static_cast<uint32_t*>(std::calloc(size_t(w) * size_t(h), sizeof(uint32_t)));
  if (image->mPixels)
  {
    const int stride = w * int(sizeof(uint32_t));
    image->mImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, image->mPixels, stride);
    image->mOpaqueView = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, image->mPixels, stride);
    image->mWeightMask = pixman_image_create_bits(PIXMAN_a8, 1, 1, reinterpret_cast<uint32_t*>(image->mWeightBits), 4);
    if (image->mWeightMask) pixman_image_set_repeat(image->mWeightMask, PIXMAN_REPEAT_NORMAL);
  }
  if (!image->mPixels || !image->mImage || !image->mOpaqueView || !image->mWeightMask)
  {
    delete image;
    return nullptr;
  }
  return image;
}

RasterImage::~RasterImage()
{
  // The pixman images only borrow the pixels: drop them before the storage.
  if (mWeightMask) pixman_image_unref(mWeightMask);
  if (mOpaqueView) pixman_image_unref(mOpaqueView);
  if (mImage) pixman_image_unref(mImage);
  std::free(mPixels);
}

void RasterImage::Fill(uint32_t argb)
{
  const int64_t count = int64_t(mRowSpan) * mHeight;
  for (int64_t i = 0; i < count; ++i) mPixels[i] = argb;
}
