// A 32-bit ARGB bitmap: one word 0xAARRGGBB per pixel with premultiplied
// colour (the native format of the compositing library), rows getRowSpan()
// pixels apart. Used for the editor's back buffer and its decoded pictures.
#pragma once

#include <cstdint>

class RasterImage
{
public:
  // Largest width or height accepted, and largest pixel count (64 MiB).
  static constexpr int kMaxDimension = 16384;
  static constexpr int64_t kMaxPixels = int64_t(1) << 24;

  // A new image of w x h pixels, all transparent black; null for a size
  // outside 1..kMaxDimension, above kMaxPixels, or when memory ran out.
  static RasterImage* Create(int w, int h);
  ~RasterImage();

  RasterImage(const RasterImage&) = delete;
  RasterImage& operator=(const RasterImage&) = delete;

  int getWidth() const { return mWidth; }
  int getHeight() const { return mHeight; }
  int getRowSpan() const { return mRowSpan; }
  uint32_t* getPixels() { return mPixels; }
  const uint32_t* getPixels() const { return mPixels; }

  // Unchecked access; (x, y) must lie inside the image.
  uint32_t GetPixel(int x, int y) const { return mPixels[int64_t(y) * mRowSpan + x]; }
  void SetPixel(int x, int y, uint32_t argb) { mPixels[int64_t(y) * mRowSpan + x] = argb; }
  void Fill(uint32_t argb);

private:
  RasterImage() = default;
  friend class RasterBlitter;

  // The compositing back end's views of the pixels, defined and made by the
  // back end's own files (RasterImage<back end>.cpp); none where it needs
  // none. AttachViews is false when memory ran out.
  struct Views;
  bool AttachViews();
  void ReleaseViews();

  int mWidth = 0, mHeight = 0, mRowSpan = 0;
  uint32_t* mPixels = nullptr;
  Views* mViews = nullptr;  // owned
};
