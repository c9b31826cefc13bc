/*
 * Validates a rectangle and scale, then builds an area that points at its source picture and owns
 * its views.
 */
#include "framework/raster/RasterScaledArea.h"

#include <cmath>
#include <new>

#include "framework/raster/RasterImage.h"

RasterScaledArea* RasterScaledArea::Create(const RasterImage& src, int x, int y, int w, int h, double scale)
{
  if (!(std::isfinite(scale) && scale > 0.0)) return nullptr;
  // x + w could overflow, so w is subtracted: a picture 100 wide with w 30 allows x up to 70.
  if (w < 1 || h < 1 || x < 0 || y < 0 || x > src.getWidth() - w || y > src.getHeight() - h) return nullptr;
  RasterScaledArea* area = new (std::nothrow) RasterScaledArea;
  if (!area) return nullptr;
  area->mSource = &src;
  area->mX = x;
  area->mY = y;
  area->mW = w;
  area->mH = h;
  area->mScale = scale;
  if (!area->AttachViews())
  {
    // The destructor drops a view made before the other failed.
    delete area;
    return nullptr;
  }
  return area;
}

RasterScaledArea::~RasterScaledArea()
{
  ReleaseViews();
}
