// Memory a hostile picture can make the PNG loader take: this program
// replaces the global allocation functions (libpng's memory comes from them)
// and records the largest single request while a file is decoded.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterImage.h"
#include "tests/CountingAllocator.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gLargest{0};
}  // namespace

void CountAllocation(std::size_t size) noexcept
{
  if (!gCounting.load(std::memory_order_relaxed)) return;
  std::size_t seen = gLargest.load(std::memory_order_relaxed);
  while (size > seen && !gLargest.compare_exchange_weak(seen, size))
  {}
}

namespace {

using Bytes = std::vector<unsigned char>;

void PutBE32(Bytes& b, uint32_t v)
{
  for (int s = 24; s >= 0; s -= 8) b.push_back((unsigned char)(v >> s));
}

// A chunk whose length word may claim more than `data` holds; the checksum
// is written only when the data is complete.
void PutChunk(Bytes& b, const char* type, const Bytes& data, uint32_t declared)
{
  PutBE32(b, declared);
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  b.insert(b.end(), typed.begin(), typed.end());
  if (declared == data.size()) PutBE32(b, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

Bytes Signature()
{
  return {137, 80, 78, 71, 13, 10, 26, 10};
}

// The header of a 2 x 2 8-bit grey picture.
Bytes Header()
{
  Bytes ihdr;
  PutBE32(ihdr, 2);
  PutBE32(ihdr, 2);
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
  return ihdr;
}

// The pixel data of that picture: two rows of filter 0 and two grey bytes.
Bytes PixelData()
{
  const Bytes raw = {0, 0x10, 0x20, 0, 0x30, 0x40};
  uLongf size = compressBound(uLong(raw.size()));
  Bytes packed(size);
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  return packed;
}

// Keyword, separator and, for the compressed and international kinds, the
// flags that precede the text.
Bytes TextStart(const char* type)
{
  Bytes b = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
  if (std::string(type) == "zTXt") b.push_back(0);
  if (std::string(type) == "iTXt") b.insert(b.end(), {0, 0, 0, 0});
  return b;
}

// A 194-byte file: a header, then a text chunk that declares 2^31 - 1 bytes
// and carries the rest of the file.
Bytes HugeTextChunk(const char* type)
{
  Bytes b = Signature();
  PutChunk(b, "IHDR", Header(), 13);
  Bytes text = TextStart(type);
  text.resize(194 - b.size() - 8, 'x');
  PutChunk(b, type, text, 0x7fffffffu);
  return b;
}

// A complete picture with a large but well-formed text chunk before its pixels.
Bytes PictureWithText(const char* type, size_t textBytes)
{
  Bytes b = Signature();
  PutChunk(b, "IHDR", Header(), 13);
  Bytes text = TextStart(type);
  if (std::string(type) == "zTXt")
  {
    const Bytes raw(textBytes, 'x');
    uLongf size = compressBound(uLong(raw.size()));
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    text.insert(text.end(), packed.begin(), packed.begin() + long(size));
  }
  else
    text.resize(text.size() + textBytes, 'x');
  PutChunk(b, type, text, uint32_t(text.size()));
  const Bytes pixels = PixelData();
  PutChunk(b, "IDAT", pixels, uint32_t(pixels.size()));
  PutChunk(b, "IEND", {}, 0);
  return b;
}

std::string WriteTemp(const Bytes& bytes)
{
  char path[] = "/tmp/varnok_png_alloc_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(fd);
  return written ? path : std::string();
}

// Far below any chunk a hostile file declares, far above what libpng and
// zlib need to decode a small picture.
constexpr std::size_t kSmallBound = 256 * 1024;

TEST(PngLoaderMemory, HostileAndLargeChunksCostOnlyASmallBound)
{
  struct Case
  {
    const char* what;
    Bytes file;
    bool decodes;
  } cases[] = {
      {"tEXt declaring 2^31 - 1 bytes", HugeTextChunk("tEXt"), false},
      {"zTXt declaring 2^31 - 1 bytes", HugeTextChunk("zTXt"), false},
      {"iTXt declaring 2^31 - 1 bytes", HugeTextChunk("iTXt"), false},
      {"600 kB tEXt in a valid picture", PictureWithText("tEXt", 600000), true},
      {"zTXt inflating to 50 MB in a valid picture", PictureWithText("zTXt", 50000000), true},
      {"600 kB iTXt in a valid picture", PictureWithText("iTXt", 600000), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (!c.decodes)
    {
      EXPECT_EQ(c.file.size(), 194u);
    }
    const std::string path = WriteTemp(c.file);
    ASSERT_FALSE(path.empty());
    gLargest = 0;
    gCounting = true;
    std::unique_ptr<RasterImage> image(LoadPNG(path.c_str(), nullptr));
    gCounting = false;
    std::remove(path.c_str());
    EXPECT_LE(gLargest.load(), kSmallBound);
    if (!c.decodes)
    {
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPixel(0, 0), 0xff101010u);
    EXPECT_EQ(image->GetPixel(1, 1), 0xff404040u);
  }
}

}  // namespace
