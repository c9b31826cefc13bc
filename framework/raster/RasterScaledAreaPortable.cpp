// RasterScaledArea where the compositing is portable: no views, the area is
// filtered while it is drawn (RasterBlitPortable.cpp).
#include "framework/raster/RasterScaledArea.h"

bool RasterScaledArea::AttachViews()
{
  return true;
}

void RasterScaledArea::ReleaseViews() {}
