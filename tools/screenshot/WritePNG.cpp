/*
 * Encodes packed pixels through libpng one row at a time, and reports success only if the encoding
 * reaches its end and the file closes without error.
 */
#include "WritePNG.h"

#include <png.h>

#include <cstdio>

bool WritePNG(const std::string& path, const std::vector<uint32_t>& rgb, int width, int height)
{
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Created before setjmp, so an error jump out of libpng does not skip its destructor.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  bool ok = false;
  // setjmp first returns 0; a later libpng error returns here with a nonzero value, which skips
  // the block and leads to the cleanup.
  if (png && info && !setjmp(png_jmpbuf(png)))
  {
    png_init_io(png, f);
    png_set_IHDR(png,
                 info,
                 static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height),
                 8,
                 PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
    {
      for (int x = 0; x < width; ++x)
      {
        const uint32_t p = rgb[static_cast<size_t>(y) * width + x];
        row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose comes first so the file is closed after a failed encoding too.
  return std::fclose(f) == 0 && ok;
}
