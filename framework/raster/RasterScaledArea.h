// A rectangle of a picture (one filmstrip frame, say) prepared to be drawn
// larger or smaller than its pixels. The rectangle's edge pixels repeat
// outward, so the smoothing filter never reads past it into the next frame,
// and a partly covered device pixel at the edge shows the edge colour. Made
// once per picture rectangle and scale, then reused by every paint: drawing
// through it allocates nothing.
#pragma once

class RasterImage;

class RasterScaledArea
{
public:
  // The area (x, y, w, h) of src, to be shown `scale` device pixels per
  // source pixel. Null when the area is empty or not wholly inside src, the
  // scale is not a finite number above 0, or memory ran out. src must
  // outlive the area.
  static RasterScaledArea* Create(const RasterImage& src, int x, int y, int w, int h, double scale);
  ~RasterScaledArea();

  RasterScaledArea(const RasterScaledArea&) = delete;
  RasterScaledArea& operator=(const RasterScaledArea&) = delete;

  bool Shows(const RasterImage* src, int x, int y, int w, int h) const
  {
    return src == mSource && x == mX && y == mY && w == mW && h == mH;
  }
  double Scale() const { return mScale; }
  int Width() const { return mW; }
  int Height() const { return mH; }

private:
  RasterScaledArea() = default;
  friend class RasterBlitter;

  // The compositing back end's filtered views of the area, defined and made
  // by the back end's own files (RasterScaledArea<back end>.cpp); none where
  // it needs none (it then filters while it draws). AttachViews is false
  // when memory ran out.
  struct Views;
  bool AttachViews();
  void ReleaseViews();

  const RasterImage* mSource = nullptr;
  int mX = 0, mY = 0, mW = 0, mH = 0;
  double mScale = 1.0;
  Views* mViews = nullptr;  // owned
};
