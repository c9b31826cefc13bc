/*
 * Checks LoadPNG against files written to a scratch folder. Encode makes valid pictures through
 * libpng, while HeaderOnly assembles chunks by hand for sizes no real picture here has. Write
 * stores either kind of bytes and returns the path that LoadPNG is given. The tests then compare
 * pixels, expect null, or damage a valid file byte by byte.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterImage.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Image = std::unique_ptr<RasterImage>;

// A scratch folder for the files of one test, removed afterwards.
class PngFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/varnok_png_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }
  void TearDown() override
  {
    // rmdir removes only an empty directory, so the files have to go first.
    for (const std::string& f : mFiles) std::remove(f.c_str());
    rmdir(mDir.c_str());
  }

  std::string Write(const Bytes& bytes)
  {
    // The count of files written so far makes the name unique within a test: f0.png, then f1.png
    // once the first path is in mFiles.
    std::string path = mDir + "/f" + std::to_string(mFiles.size()) + ".png";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f)
    {
      // Empty input still leaves a zero-length file behind, which the "empty file" case relies on.
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    mFiles.push_back(path);
    return path;
  }

  std::string mDir;
  std::vector<std::string> mFiles;
};

// Encodes pixels given in a simplified-API format.
Bytes Encode(int w, int h, png_uint_32 format, const Bytes& pixels)
{
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w);
  image.height = png_uint_32(h);
  image.format = format;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the second call does the writing. A
  // row stride of 0 means tightly packed rows.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

// A 3 x 2 RGBA picture with opaque, half-transparent and transparent pixels.
Bytes SmallRGBA()
{
  // Two rows of three pixels. The transparent one keeps a colour, 10, 20, 30, so a decoder that
  // skips premultiplying is noticed.
  const Bytes rgba = {255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255,
                      200, 100, 50, 128, 10, 20, 30, 0,   255, 255, 255, 255};
  return Encode(3, 2, PNG_FORMAT_RGBA, rgba);
}

void PutBE32(Bytes& b, uint32_t v)
{
  // PNG stores integers with the high byte first: 3 becomes 0, 0, 0, 3.
  for (int s = 24; s >= 0; s -= 8) b.push_back((unsigned char)(v >> s));
}

void PutChunk(Bytes& b, const char* type, const Bytes& data)
{
  // The length counts the data alone, but the checksum covers type and data, hence the joined
  // buffer.
  PutBE32(b, uint32_t(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  b.insert(b.end(), typed.begin(), typed.end());
  PutBE32(b, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A well-formed header claiming w x h RGBA pixels, followed by a tiny IDAT.
Bytes HeaderOnly(uint32_t w, uint32_t h)
{
  Bytes b = {137, 80, 78, 71, 13, 10, 26, 10};
  Bytes ihdr;
  PutBE32(ihdr, w);
  PutBE32(ihdr, h);
  // Bit depth 8 and colour type 6 (RGBA), then the compression, filter and interlace methods, all
  // 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  PutChunk(b, "IHDR", ihdr);
  PutChunk(b, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  PutChunk(b, "IEND", {});
  return b;
}

TEST_F(PngFiles, DecodesToPremultipliedArgb)
{
  const Bytes png = SmallRGBA();
  ASSERT_FALSE(png.empty());
  Image image(LoadPNG(Write(png).c_str(), nullptr));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), 3);
  EXPECT_EQ(image->getHeight(), 2);
  EXPECT_EQ(image->GetPixel(0, 0), 0xffff0000u);
  EXPECT_EQ(image->GetPixel(1, 0), 0xff00ff00u);
  EXPECT_EQ(image->GetPixel(2, 0), 0xff0000ffu);
  // Each channel is scaled by 128/255: 200 gives 100 (0x64), 100 gives 50 (0x32) and 50 gives 25
  // (0x19).
  EXPECT_EQ(image->GetPixel(0, 1), 0x80643219u); // 200, 100, 50 at alpha 128
  EXPECT_EQ(image->GetPixel(1, 1), 0x00000000u);
  EXPECT_EQ(image->GetPixel(2, 1), 0xffffffffu);
}

TEST_F(PngFiles, OtherColourTypesBecomeOpaqueArgb)
{
  // The pictures are two pixels wide and the second pixel is read, so a wrong step between pixels
  // shows up for one, two and three channels.
  struct Case { png_uint_32 format; Bytes pixels; uint32_t expected; } cases[] = {
    {PNG_FORMAT_GRAY, {0x40, 0x40}, 0xff404040u},
    {PNG_FORMAT_RGB, {1, 2, 3, 1, 2, 3}, 0xff010203u},
    {PNG_FORMAT_GA, {0x80, 255, 0x80, 255}, 0xff808080u},
  };
  for (const Case& c : cases)
  {
    Image image(LoadPNG(Write(Encode(2, 1, c.format, c.pixels)).c_str(), nullptr));
    ASSERT_NE(image, nullptr) << c.format;
    EXPECT_EQ(image->GetPixel(1, 0), c.expected) << c.format;
  }
}

TEST_F(PngFiles, ReusesAnImageOfTheSameSizeOnly)
{
  const std::string path = Write(SmallRGBA());
  Image same(RasterImage::Create(3, 2));
  // The returned pointer is compared but not wrapped, because `same` already owns that image.
  EXPECT_EQ(LoadPNG(path.c_str(), same.get()), same.get());
  EXPECT_EQ(same->GetPixel(2, 1), 0xffffffffu);

  // 5 x 5 does not fit the 3 x 2 file, so a second image comes back. Both have their own owner
  // here, which requires LoadPNG to leave `other` undeleted.
  Image other(RasterImage::Create(5, 5));
  Image fresh(LoadPNG(path.c_str(), other.get()));
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh.get(), other.get());
  EXPECT_EQ(fresh->getWidth(), 3);
}

TEST_F(PngFiles, UnreadableInputsGiveNull)
{
  const Bytes png = SmallRGBA();
  // Byte 29 is the first of the IHDR checksum: 8 signature bytes, 4 of length, 4 of type and 13 of
  // data precede it. With both sides at kMaxDimension only the pixel count can be the reason for
  // refusal; one column more tests the side limit by itself.
  struct Case { const char* what; Bytes bytes; } cases[] = {
    {"empty file", {}},
    {"signature only", Bytes(png.begin(), png.begin() + 8)},
    {"wrong signature", [&] { Bytes b = png; b[1] = 'Q'; return b; }()},
    {"JPEG start", {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0}},
    {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
    {"IHDR checksum broken", [&] { Bytes b = png; b[29] ^= 0xff; return b; }()},
    {"width zero", HeaderOnly(0, 4)},
    {"absurd size", HeaderOnly(100000, 100000)},
    {"too many pixels", HeaderOnly(RasterImage::kMaxDimension, RasterImage::kMaxDimension)},
    {"too wide", HeaderOnly(RasterImage::kMaxDimension + 1, 1)},
    {"header claims more data than there is", HeaderOnly(64, 64)},
    {"width above 2^31", HeaderOnly(0x80000001u, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadPNG(Write(c.bytes).c_str(), nullptr), nullptr) << c.what;

  EXPECT_EQ(LoadPNG(nullptr, nullptr), nullptr);
  EXPECT_EQ(LoadPNG("", nullptr), nullptr);
  EXPECT_EQ(LoadPNG((mDir + "/missing.png").c_str(), nullptr), nullptr);
  EXPECT_EQ(LoadPNG(mDir.c_str(), nullptr), nullptr) << "a directory";
  // This device opens and never reaches an end, so a loader reading until end of file would hang
  // here.
  EXPECT_EQ(LoadPNG("/dev/zero", nullptr), nullptr) << "a device";
}

TEST_F(PngFiles, WideButAllowedPictureDecodes)
{
  const int w = 6000;
  Bytes gray(size_t(w), 0x7f);
  Image image(LoadPNG(Write(Encode(w, 1, PNG_FORMAT_GRAY, gray)).c_str(), nullptr));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), w);
}

// Fuzz-style: every truncation and every single-byte corruption of a valid
// file decodes to null or to a picture of the original size, never crashes.
TEST_F(PngFiles, TruncatedAndCorruptedFilesNeverCrash)
{
  const Bytes png = SmallRGBA();
  // Also keeps the unsigned subtraction of 12 below from wrapping round.
  ASSERT_GT(png.size(), 40u);
  // Only the 12-byte end chunk may be missing from a picture that decodes.
  const size_t endChunk = png.size() - 12;
  for (size_t len = 0; len < png.size(); ++len)
  {
    Image image(LoadPNG(Write(Bytes(png.begin(), png.begin() + long(len))).c_str(), nullptr));
    if (len < endChunk)
    {
      EXPECT_EQ(image, nullptr) << "truncated to " << len;
    }
    else if (image)
    {
      // The bottom right pixel is the last one stored, so a picture left partly filled would fail
      // here.
      EXPECT_EQ(image->GetPixel(2, 1), 0xffffffffu) << "truncated to " << len;
    }
  }
  for (size_t pos = 0; pos < png.size(); ++pos)
    for (unsigned char flip : {0x01, 0x80, 0xff})
    {
      Bytes bad = png;
      // XOR with a nonzero mask changes the byte every time: its lowest bit, its highest bit or
      // all eight.
      bad[pos] ^= flip;
      Image image(LoadPNG(Write(bad).c_str(), nullptr));
      if (image)
      {
        // Only the size is checked, since damage elsewhere may still decode, whereas the header's
        // checksum guards width and height.
        EXPECT_EQ(image->getWidth(), 3) << "byte " << pos;
        EXPECT_EQ(image->getHeight(), 2) << "byte " << pos;
      }
    }
}

} // namespace
