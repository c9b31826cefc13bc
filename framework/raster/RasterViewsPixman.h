// The pixman back end's views of a RasterImage and a RasterScaledArea: pixman
// images over their pixels, made by AttachViews (RasterImagePixman.cpp,
// RasterScaledAreaPixman.cpp) and composited by RasterBlitPixman.cpp.
#pragma once

#include <pixman.h>

#include <cstdint>

#include "framework/raster/RasterImage.h"
#include "framework/raster/RasterScaledArea.h"

struct RasterImage::Views
{
  pixman_image_t* image = nullptr;       // the pixels as premultiplied ARGB
  pixman_image_t* opaqueView = nullptr;  // the same pixels with alpha ignored
  pixman_image_t* weightMask = nullptr;  // 1x1 repeating alpha mask for weights, over weightBits
  uint8_t weightBits[4] = {0, 0, 0, 0};
};

struct RasterScaledArea::Views
{
  pixman_image_t* image = nullptr;       // the area as premultiplied ARGB
  pixman_image_t* opaqueView = nullptr;  // the same pixels with alpha ignored
};
