#include "framework/raster/LoadPNG.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <new>

#include "framework/raster/RasterImage.h"

namespace {

// Bounds on what libpng may buffer for the chunks it keeps and how many it
// keeps; no picture this loader accepts (palette, transparency, pixel data)
// comes near them.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(1) << 20;
constexpr png_uint_32 kMaxCachedChunks = 16;

// libpng's memory comes from the C++ allocator, so the process's
// allocation accounting sees every byte a picture costs.
png_voidp Allocate(png_structp, png_alloc_size_t size)
{
  return ::operator new(size, std::nothrow);
}
void Release(png_structp, png_voidp p)
{
  ::operator delete(p);
}

// Errors leave through libpng's jump buffer; nothing is printed.
[[noreturn]] void OnError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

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

// One decode's state. It lives in the caller's frame, so what Decode wrote
// to it is still there when libpng jumps back out of an error.
struct Decoding
{
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  RasterImage* reuse = nullptr;
  RasterImage* image = nullptr;  // set once the pixels are allocated
};

// Asks libpng for 8-bit BGRA whatever the file holds: palettes, grey and
// low bit depths expanded, transparency turned into alpha, 16-bit samples
// scaled (rounded, not truncated), opaque alpha added where there is none.
void RequestBGRA(png_structp png, png_infop info)
{
  const int colour = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // BGRA bytes in memory are 0xAARRGGBB words on a little-endian machine.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words assume little-endian byte order");
  png_set_bgr(png);
}

// Runs every libpng call of one decode; false when libpng reported an error
// or the picture is not one RasterImage can hold.
bool Decode(Decoding& d)
{
  if (setjmp(png_jmpbuf(d.png))) return false;

  // Limits first: they guard every chunk read from here on.
  png_set_user_limits(d.png, png_uint_32(RasterImage::kMaxDimension), png_uint_32(RasterImage::kMaxDimension));
  png_set_chunk_malloc_max(d.png, kMaxChunkBytes);
  png_set_chunk_cache_max(d.png, kMaxCachedChunks);
  // Text, colour profiles and every other ancillary chunk but transparency
  // are skipped unread: libpng would otherwise take a buffer of whatever
  // length a text chunk declares, up to 2 GiB, before reading it.
  png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

  png_init_io(d.png, d.file);
  png_read_info(d.png, d.info);

  const png_uint_32 w = png_get_image_width(d.png, d.info);
  const png_uint_32 h = png_get_image_height(d.png, d.info);
  // Refuse absurd sizes before anything is allocated for the pixels.
  if (w < 1 || h < 1 || w > png_uint_32(RasterImage::kMaxDimension) || h > png_uint_32(RasterImage::kMaxDimension) ||
      int64_t(w) * h > RasterImage::kMaxPixels)
    return false;

  RequestBGRA(d.png, d.info);
  const int passes = png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  if (png_get_rowbytes(d.png, d.info) != size_t(w) * sizeof(uint32_t)) return false;

  const bool reusable = d.reuse && d.reuse->getWidth() == int(w) && d.reuse->getHeight() == int(h);
  d.image = reusable ? d.reuse : RasterImage::Create(int(w), int(h));
  if (!d.image) return false;

  // Each pass of an interlaced file fills its own pixels of the rows and
  // keeps what the earlier passes wrote.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y)
      png_read_row(
          d.png, reinterpret_cast<png_bytep>(d.image->getPixels() + int64_t(y) * d.image->getRowSpan()), nullptr);
  return true;
}

}  // namespace

RasterImage* LoadPNG(const char* path, RasterImage* reuse)
{
  if (!path || !*path) return nullptr;
  // Only regular files: a directory, a device or a pipe is never a picture.
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;

  Decoding d;
  d.reuse = reuse;
  d.file = std::fopen(path, "rb");
  if (!d.file) return nullptr;
  d.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, nullptr, Allocate, Release);
  if (d.png) d.info = png_create_info_struct(d.png);

  const bool decoded = d.info && Decode(d);
  png_destroy_read_struct(d.png ? &d.png : nullptr, d.info ? &d.info : nullptr, nullptr);
  std::fclose(d.file);
  if (!decoded)
  {
    if (d.image != reuse) delete d.image;
    return nullptr;
  }
  Premultiply(*d.image);
  return d.image;
}
