/*
 * Builds an image in stages and tears it down through one destructor, which also cleans up after a
 * failed creation.
 */
#include "framework/raster/RasterImage.h"

#include <cstdlib>
#include <new>

RasterImage* RasterImage::Create(int w, int h)
{
  if (w < 1 || h < 1 || w > kMaxDimension || h > kMaxDimension) return nullptr;
  // A 16384 x 1024 image has exactly kMaxPixels and still passes.
  if (int64_t(w) * h > kMaxPixels) return nullptr;

  RasterImage* image = new (std::nothrow) RasterImage;
  if (!image) return nullptr;
  image->mWidth = w;
  image->mHeight = h;
  image->mRowSpan = w;
  // Zeroed memory is already transparent black.
  image->mPixels = static_cast<uint32_t*>(std::calloc(size_t(w) * size_t(h), sizeof(uint32_t)));
  if (!image->mPixels || !image->AttachViews())
  {
    delete image;
    return nullptr;
  }
  return image;
}

RasterImage::~RasterImage()
{
  // The views only borrow the pixels: drop them before the storage.
  ReleaseViews();
  std::free(mPixels);
}

void RasterImage::Fill(uint32_t argb)
{
  const int64_t count = int64_t(mRowSpan) * mHeight;
  for (int64_t i = 0; i < count; ++i) mPixels[i] = argb;
}
