#include "framework/raster/LoadPNG.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "framework/raster/RasterImage.h"

namespace {

// libpng delivers straight alpha; the compositing works on premultiplied.
void Premultiply(RasterImage& image)
{
  for (int y = 0; y < image.getHeight(); ++y)
  {
    uint32_t* row = image.getPixels() + int64_t(y) * image.getRowSpan();
    for (int x = 0; x < image.getWidth(); ++x)
    {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      if (a == 255) continue;
      auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
    }
  }
}

} // namespace

RasterImage* LoadPNG(const char* path, RasterImage* reuse)
{
  if (!path || !*path) return nullptr;
  // Only regular files: a directory, a device or a pipe is never a picture.
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;

  // The simplified API runs every libpng call behind its own error handler,
  // so damaged or truncated data ends in a failed call, never a longjmp here.
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) return nullptr;

  // Refuse absurd sizes before anything is allocated for the pixels.
  if (png.width < 1 || png.height < 1 || png.width > uint32_t(RasterImage::kMaxDimension) ||
      png.height > uint32_t(RasterImage::kMaxDimension) ||
      int64_t(png.width) * png.height > RasterImage::kMaxPixels)
  {
    png_image_free(&png);
    return nullptr;
  }
  const int w = int(png.width), h = int(png.height);

  // BGRA bytes in memory are 0xAARRGGBB words on a little-endian machine.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words assume little-endian byte order");
  png.format = PNG_FORMAT_BGRA;

  RasterImage* image = (reuse && reuse->getWidth() == w && reuse->getHeight() == h) ? reuse : RasterImage::Create(w, h);
  if (!image)
  {
    png_image_free(&png);
    return nullptr;
  }
  const png_int_32 stride = png_int_32(image->getRowSpan() * int(sizeof(uint32_t)));
  if (!png_image_finish_read(&png, nullptr, image->getPixels(), stride, nullptr))
  {
    // finish_read releases libpng's state itself, also on failure.
    png_image_free(&png);
    if (image != reuse) delete image;
    return nullptr;
  }
  Premultiply(*image);
  return image;
}
