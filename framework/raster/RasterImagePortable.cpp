// RasterImage where the compositing is portable: the pixels need no views.
#include "framework/raster/RasterImage.h"

bool RasterImage::AttachViews()
{
  return true;
}

void RasterImage::ReleaseViews() {}
