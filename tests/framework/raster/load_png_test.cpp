/*
 * Checks LoadPNG against PNG files built in memory, written to a scratch folder and read back by
 * path. For the broad decoding test, Generate draws raw samples from a formula, packs them into
 * rows and works out from the same samples the premultiplied pixels the loader must return, so the
 * expectation never passes through a decoder. WriteFile turns those rows into a file, the
 * fixture's Write stores it and hands back the path, and the test compares pixel by pixel. Other
 * tests use a fixed 3 x 2 picture, whole, cut short or altered, and bare headers with extreme
 * sizes. Paths exist only after SetUp, and Write records them for TearDown to delete.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PngWriter.h"
#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterImage.h"

namespace {

using Bytes = PngWriter::Bytes;
using Image = std::unique_ptr<RasterImage>;
using PngWriter::PutBE32;
using PngWriter::PutChunk;

// A device, which is never a picture.
#ifdef _WIN32
constexpr const char* kDevicePath = "NUL";
#else
// Reads from this device never reach an end, so a loader that tried to take in the whole input
// first would not return.
constexpr const char* kDevicePath = "/dev/zero";
#endif

// A scratch folder for the files of one test, removed afterwards.
class PngFiles : public ::testing::Test
{
protected:
  // A failed assertion here skips the test body, but TearDown still runs; mDir and mFiles may then
  // be empty, which it tolerates.
  void SetUp() override
  {
    // The overloads taking an error code report trouble as a test failure instead of throwing.
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    ASSERT_FALSE(error);
    std::random_device random;
    const std::filesystem::path dir = base / ("varnok_png_" + std::to_string(random()));
    // create_directory returns false for a folder that already exists, so a clash of random names
    // fails the test rather than sharing and later deleting another run's files.
    ASSERT_TRUE(std::filesystem::create_directory(dir, error)) << error.message();
    // The generic form has forward slashes, matching the one Write appends. A u8string does not
    // convert to std::string, hence the copy unit by unit.
    const std::u8string name = dir.generic_u8string();
    mDir.assign(name.begin(), name.end());
  }
  void TearDown() override
  {
    // The files go first, because filesystem::remove deletes a folder only when it is empty.
    for (const std::string& f : mFiles) std::remove(f.c_str());
    std::error_code error;
    // Going back through u8string makes the path read the bytes as UTF-8 and not in the platform's
    // narrow encoding.
    std::filesystem::remove(std::filesystem::path(std::u8string(mDir.begin(), mDir.end())), error);
  }

  std::string Write(const Bytes& bytes)
  {
    // The count of files so far names the next one (f0.png, f1.png), so no two writes in a test
    // share a path. That holds only while each call appends to mFiles.
    std::string path = mDir + "/f" + std::to_string(mFiles.size()) + ".png";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f)
    {
      // An empty vector may have a null data pointer, so fwrite is skipped; the file still exists
      // with length zero, as the empty file case needs.
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    mFiles.push_back(path);
    return path;
  }

  std::string mDir;
  std::vector<std::string> mFiles;
};

// Encodes 8-bit pixels of a colour type.
Bytes Encode(int w, int h, int format, const Bytes& pixels)
{
  return PngWriter::EncodeSimple(w, h, format, pixels);
}

// A 3 x 2 RGBA picture with opaque, half-transparent and transparent pixels.
Bytes SmallRGBA()
{
  const Bytes rgba = {255, 0,   0,  255, 0,  255, 0,  255, 0,   0,   255, 255,
                      200, 100, 50, 128, 10, 20,  30, 0,   255, 255, 255, 255};
  return Encode(3, 2, PngWriter::kRGBA, rgba);
}

// A well-formed header claiming w x h RGBA pixels, followed by a tiny IDAT.
Bytes HeaderOnly(uint32_t w, uint32_t h)
{
  Bytes b = {137, 80, 78, 71, 13, 10, 26, 10};
  Bytes ihdr;
  PutBE32(ihdr, w);
  PutBE32(ihdr, h);
  // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods, all 0.
  // At four bytes a pixel plus a filter byte per row, a claimed 64 x 64 needs 64 * 257 = 16448
  // bytes of row data.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  PutChunk(b, "IHDR", ihdr);
  PutChunk(b, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  PutChunk(b, "IEND", {});
  return b;
}

// A picture written through libpng's full writer in any colour type, bit
// depth and interlacing, with the pixels the loader must produce for it.
struct Generated
{
  Bytes file;
  std::vector<uint32_t> expected;  // premultiplied 0xAARRGGBB, row by row
};

struct Layout
{
  int colour;         // PngWriter::Colour
  int depth;          // bits per sample
  bool transparency;  // a tRNS chunk
};

// A sample value of channel c at (x, y) spread over the depth's whole range.
unsigned Sample(int x, int y, int c, int depth)
{
  const unsigned span = 1u << depth;
  // 16-bit samples need the large factors: with the small ones below, a 13 x 11 picture would
  // reach only 84 + 130 + 15 = 229, and every high byte would be zero.
  if (depth == 16) return (unsigned(x) * 7919u + unsigned(y) * 40503u + unsigned(c) * 31337u) % span;
  return (unsigned(x) * 7u + unsigned(y) * 13u + unsigned(c) * 5u) % span;
}

// The 8-bit value a sample of the given depth stands for: low depths stretch
// to the full range, 16-bit samples round to the nearest 8-bit value.
uint32_t To8(unsigned s, int depth)
{
  // Adding half the divisor rounds to nearest: 128 gives 65407 / 65535 = 0, and 129 gives 65662 /
  // 65535 = 1. The largest product stays well inside 32 bits.
  if (depth == 16) return (s * 255u + 32767u) / 65535u;
  // The division is exact, since 1, 3, 15 and 255 all divide 255: a 2-bit sample of 1 becomes 85,
  // and 8-bit samples stay as they are.
  return s * 255u / ((1u << depth) - 1u);
}

uint32_t Premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
  // Rounds to nearest: 200 at alpha 128 is (25600 + 127) / 255 = 100.
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

struct Colour8
{
  unsigned char red, green, blue;
};

// What a generated file holds besides its rows.
struct Extras
{
  std::vector<Colour8> palette;
  Bytes paletteAlpha;
  struct
  {
    // Raw samples at the file's own depth, not 8-bit values.
    unsigned gray = 0, red = 0, green = 0, blue = 0;
  } key;  // the colour keyed transparent, when there is one
};

// The file for the rows and extras.
Bytes WriteFile(const Layout& l, bool interlaced, int w, int h, const Extras& e, std::vector<Bytes> rows)
{
  PngWriter::Picture p;
  p.w = w;
  p.h = h;
  p.colour = l.colour;
  p.depth = l.depth;
  p.interlaced = interlaced;
  p.rows = std::move(rows);
  if (l.colour == PngWriter::kPalette)
    for (const Colour8& c : e.palette) p.palette.insert(p.palette.end(), {c.red, c.green, c.blue});
  // Byte by byte: GCC 12 misreads the inlined insert of a two-byte list as
  // overflowing an empty vector (-Wstringop-overflow, with TSan at -O3).
  auto put16 = [&p](unsigned v) {
    p.transparency.push_back((unsigned char)(v >> 8));
    p.transparency.push_back((unsigned char)v);
  };
  // PNG allows no tRNS for types with their own alpha, and no layout asks for one, so the last
  // branch means RGB: three 16-bit values, even for 8-bit samples.
  if (l.transparency && l.colour == PngWriter::kPalette)
    p.transparency = e.paletteAlpha;
  else if (l.transparency && l.colour == PngWriter::kGray)
    put16(e.key.gray);
  else if (l.transparency)
  {
    put16(e.key.red);
    put16(e.key.green);
    put16(e.key.blue);
  }
  return PngWriter::Encode(p);
}

int Channels(int colour)
{
  return PngWriter::Channels(colour);
}

Generated Generate(const Layout& l, bool interlaced, int w, int h)
{
  Extras e;
  // One entry for each value a palette sample can take, so Sample never indexes past the end. The
  // table is built for the other colour types too, where it goes unused.
  const int entries = 1 << (l.depth < 8 ? l.depth : 8);
  for (int i = 0; i < entries; ++i)
  {
    // The casts wrap modulo 256: entry 5 is 185, 458 - 256 = 202 and -10 + 256 = 246.
    e.palette.push_back({(unsigned char)(i * 37), (unsigned char)(i * 91 + 3), (unsigned char)(255 - i * 53)});
    e.paletteAlpha.push_back((unsigned char)(i * 29 + 1));
  }
  // The sample of (1, 0) is the one keyed transparent.
  e.key.gray = e.key.red = Sample(1, 0, 0, l.depth);
  e.key.green = Sample(1, 0, 1, l.depth);
  e.key.blue = Sample(1, 0, 2, l.depth);

  Generated g;
  const int channels = Channels(l.colour);
  // Rounded up to whole bytes: 13 one-bit pixels take 2. The zero fill matters, because samples
  // below 16 bits are ORed in.
  std::vector<Bytes> rows(size_t(h), Bytes((size_t(w) * size_t(channels) * size_t(l.depth) + 7) / 8, 0));
  for (int y = 0; y < h; ++y)
  {
    Bytes& row = rows[size_t(y)];
    for (int x = 0; x < w; ++x)
    {
      unsigned s[4];
      for (int c = 0; c < channels; ++c)
      {
        s[c] = Sample(x, y, c, l.depth);
        // Samples fill each byte from the top bit down. At depth 2 in one channel, x = 5 starts at
        // bit 10: byte 1, shifted left by 8 - 2 - 2 = 4. Depths up to 8 divide a byte, so no
        // sample straddles two.
        const int bit = (x * channels + c) * l.depth;
        if (l.depth == 16)
        {
          row[size_t(bit / 8)] = (unsigned char)(s[c] >> 8);
          row[size_t(bit / 8 + 1)] = (unsigned char)(s[c]);
        }
        else
          row[size_t(bit / 8)] |= (unsigned char)(s[c] << (8 - l.depth - bit % 8));
      }
      uint32_t a = 255, r, gr, b;
      switch (l.colour)
      {
        case PngWriter::kPalette:
          r = e.palette[s[0]].red, gr = e.palette[s[0]].green, b = e.palette[s[0]].blue;
          if (l.transparency) a = e.paletteAlpha[s[0]];
          break;
        case PngWriter::kGray:
          r = gr = b = To8(s[0], l.depth);
          // The key matches by value, not position: at 2 bits it is 7 % 4 = 3, which (0, 3) also
          // has, as 39 % 4. Raw samples are compared, since different 16-bit samples can share one
          // 8-bit value.
          if (l.transparency && s[0] == e.key.gray) a = 0;
          break;
        case PngWriter::kGrayAlpha:
          r = gr = b = To8(s[0], l.depth);
          a = To8(s[1], l.depth);
          break;
        default:
          r = To8(s[0], l.depth), gr = To8(s[1], l.depth), b = To8(s[2], l.depth);
          if (l.colour == PngWriter::kRGBA) a = To8(s[3], l.depth);
          if (l.transparency && s[0] == e.key.red && s[1] == e.key.green && s[2] == e.key.blue) a = 0;
      }
      g.expected.push_back(Premultiplied(a, r, gr, b));
    }
  }
  g.file = WriteFile(l, interlaced, w, h, e, std::move(rows));
  return g;
}

TEST_F(PngFiles, EveryColourTypeDepthAndInterlacingDecodes)
{
  const Layout layouts[] = {
      {PngWriter::kGray, 1, false},      {PngWriter::kGray, 2, false},       {PngWriter::kGray, 4, false},
      {PngWriter::kGray, 8, false},      {PngWriter::kGray, 16, false},      {PngWriter::kGray, 2, true},
      {PngWriter::kGray, 8, true},       {PngWriter::kGray, 16, true},       {PngWriter::kRGB, 8, false},
      {PngWriter::kRGB, 16, false},      {PngWriter::kRGB, 8, true},         {PngWriter::kRGB, 16, true},
      {PngWriter::kPalette, 1, false},   {PngWriter::kPalette, 2, false},    {PngWriter::kPalette, 4, false},
      {PngWriter::kPalette, 8, false},   {PngWriter::kPalette, 4, true},     {PngWriter::kPalette, 8, true},
      {PngWriter::kGrayAlpha, 8, false}, {PngWriter::kGrayAlpha, 16, false}, {PngWriter::kRGBA, 8, false},
      {PngWriter::kRGBA, 16, false},
  };
  // Odd sizes leave every interlacing pass a partial last block.
  const int w = 13, h = 11;
  for (const Layout& l : layouts)
    for (bool interlaced : {false, true})
    {
      SCOPED_TRACE(testing::Message() << "colour type " << l.colour << ", " << l.depth << " bit"
                                      << (l.transparency ? ", tRNS" : "") << (interlaced ? ", interlaced" : ""));
      const Generated g = Generate(l, interlaced, w, h);
      // The encoder returns no bytes when zlib fails; stopping here keeps that from looking like a
      // loader fault.
      ASSERT_FALSE(g.file.empty());
      Image image(LoadPNG(Write(g.file).c_str(), nullptr));
      ASSERT_NE(image, nullptr);
      ASSERT_EQ(image->getWidth(), w);
      ASSERT_EQ(image->getHeight(), h);
      int wrong = 0;
      // The counter moves only on a mismatch, so the first three are printed in full and the check
      // after the loops gives the total.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (image->GetPixel(x, y) != g.expected[size_t(y * w + x)] && wrong++ < 3)
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << image->GetPixel(x, y) << " expected "
                          << g.expected[size_t(y * w + x)];
      EXPECT_EQ(wrong, 0);
    }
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
  EXPECT_EQ(image->GetPixel(0, 1), 0x80643219u);  // 200, 100, 50 at alpha 128
  // Alpha 0 clears the colour as well, so 10, 20, 30 leaves no trace.
  EXPECT_EQ(image->GetPixel(1, 1), 0x00000000u);
  EXPECT_EQ(image->GetPixel(2, 1), 0xffffffffu);
}

TEST_F(PngFiles, OtherColourTypesBecomeOpaqueArgb)
{
  struct Case
  {
    int format;
    Bytes pixels;
    uint32_t expected;
  } cases[] = {
      {PngWriter::kGray, {0x40, 0x40}, 0xff404040u},
      {PngWriter::kRGB, {1, 2, 3, 1, 2, 3}, 0xff010203u},
      {PngWriter::kGrayAlpha, {0x80, 255, 0x80, 255}, 0xff808080u},
  };
  for (const Case& c : cases)
  {
    Image image(LoadPNG(Write(Encode(2, 1, c.format, c.pixels)).c_str(), nullptr));
    ASSERT_NE(image, nullptr) << c.format;
    // Reading the second pixel also checks the step between pixels: advancing one byte instead of
    // three in the RGB row would give 2, 3, 1.
    EXPECT_EQ(image->GetPixel(1, 0), c.expected) << c.format;
  }
}

TEST_F(PngFiles, ReusesAnImageOfTheSameSizeOnly)
{
  const std::string path = Write(SmallRGBA());
  Image same(RasterImage::Create(3, 2));
  // The result is the caller's own image, so it is compared as a bare pointer; a second Image
  // around it would delete it twice.
  EXPECT_EQ(LoadPNG(path.c_str(), same.get()), same.get());
  EXPECT_EQ(same->GetPixel(2, 1), 0xffffffffu);

  Image other(RasterImage::Create(5, 5));
  Image fresh(LoadPNG(path.c_str(), other.get()));
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh.get(), other.get());
  EXPECT_EQ(fresh->getWidth(), 3);
}

TEST_F(PngFiles, UnreadableInputsGiveNull)
{
  const Bytes png = SmallRGBA();
  struct Case
  {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty file", {}},
      {"signature only", Bytes(png.begin(), png.begin() + 8)},
      {"wrong signature",
       [&] {
         Bytes b = png;
         b[1] = 'Q';
         return b;
       }()},
      {"JPEG start", {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0}},
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
      {"IHDR checksum broken",
       [&] {
         Bytes b = png;
         // Byte 29 is the first of the IHDR checksum: 8 signature bytes, 4 of length, 4 of type
         // and 13 of data come before it.
         b[29] ^= 0xff;
         return b;
       }()},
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
  EXPECT_EQ(LoadPNG(kDevicePath, nullptr), nullptr) << "a device";
}

TEST_F(PngFiles, WideButAllowedPictureDecodes)
{
  const int w = 6000;
  Bytes gray(size_t(w), 0x7f);
  Image image(LoadPNG(Write(Encode(w, 1, PngWriter::kGray, gray)).c_str(), nullptr));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), w);
}

// Fuzz-style: every truncation and every single-byte corruption of a valid
// file decodes to null or to a picture of the original size, never crashes.
TEST_F(PngFiles, TruncatedAndCorruptedFilesNeverCrash)
{
  const Bytes png = SmallRGBA();
  // Also keeps the subtraction below from wrapping around.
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
      // The last pixel of the last row, so a picture accepted without its full end chunk must
      // still be decoded to the end. Null is accepted here as well.
      EXPECT_EQ(image->GetPixel(2, 1), 0xffffffffu) << "truncated to " << len;
    }
  }
  for (size_t pos = 0; pos < png.size(); ++pos)
    for (unsigned char flip : {0x01, 0x80, 0xff})
    {
      Bytes bad = png;
      bad[pos] ^= flip;
      Image image(LoadPNG(Write(bad).c_str(), nullptr));
      if (image)
      {
        // The IHDR checksum covers width and height, so a changed size byte has to end in null,
        // never in a picture of another size. Colours are not compared.
        EXPECT_EQ(image->getWidth(), 3) << "byte " << pos;
        EXPECT_EQ(image->getHeight(), 2) << "byte " << pos;
      }
    }
}

}  // namespace
