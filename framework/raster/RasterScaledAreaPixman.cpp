// RasterScaledArea's views for pixman: the area as premultiplied ARGB and
// with alpha ignored, each with the smoothing filter for its scale.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "framework/raster/RasterViewsPixman.h"

namespace {

// Smoothing for the scale. Reduced, each device pixel is the average of the
// source area it covers (a box filter), so fine lines neither alias nor
// vanish; enlarged, bilinear interpolation. Both are pixman's fast paths:
// a repaint of the whole editor at 1.5 takes a few milliseconds.
bool SetSmoothingFilter(pixman_image_t* image, double scale)
{
  if (scale < 1.0)
  {
    const pixman_fixed_t sourcePerDevice = pixman_double_to_fixed(1.0 / scale);
    int nValues = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(&nValues,
                                                                        sourcePerDevice,
                                                                        sourcePerDevice,
                                                                        PIXMAN_KERNEL_IMPULSE,
                                                                        PIXMAN_KERNEL_IMPULSE,
                                                                        PIXMAN_KERNEL_BOX,
                                                                        PIXMAN_KERNEL_BOX,
                                                                        4,
                                                                        4);
    bool ok = false;
    if (params)
    {
      ok = pixman_image_set_filter(image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, nValues);
      std::free(params);
    }
    if (ok) return true;
  }
  return pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
}

pixman_image_t* MakeView(pixman_format_code_t format, const RasterImage& src, int x, int y, int w, int h, double scale)
{
  // The area's first pixel and the source's row stride: no copy.
  uint32_t* first = const_cast<uint32_t*>(src.getPixels()) + int64_t(y) * src.getRowSpan() + x;
  pixman_image_t* image = pixman_image_create_bits(format, w, h, first, src.getRowSpan() * int(sizeof(uint32_t)));
  if (!image) return nullptr;
  pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
  if (!SetSmoothingFilter(image, scale))
  {
    pixman_image_unref(image);
    return nullptr;
  }
  return image;
}

}  // namespace

bool RasterScaledArea::AttachViews()
{
  mViews = new (std::nothrow) Views;
  if (!mViews) return false;
  mViews->image = MakeView(PIXMAN_a8r8g8b8, *mSource, mX, mY, mW, mH, mScale);
  mViews->opaqueView = MakeView(PIXMAN_x8r8g8b8, *mSource, mX, mY, mW, mH, mScale);
  return mViews->image && mViews->opaqueView;
}

void RasterScaledArea::ReleaseViews()
{
  if (!mViews) return;
  if (mViews->opaqueView) pixman_image_unref(mViews->opaqueView);
  if (mViews->image) pixman_image_unref(mViews->image);
  delete mViews;
  mViews = nullptr;
}
