/*
 * Checks the unscaled and scaled blits pixel by pixel on small pictures whose results can be
 * worked out by hand. Pixel words are premultiplied 0xAARRGGBB. Two tables drive the unscaled
 * blit: one blends single pixels under different modes and weights, the other moves a
 * sub-rectangle and compares the whole destination with an overlap computed separately. The first
 * scaled test takes the unscaled blit as its reference, so look at the blending table first when
 * both fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "framework/raster/RasterBlit.h"
#include "framework/raster/RasterImage.h"
#include "framework/raster/RasterScaledArea.h"

namespace {

using Image = std::unique_ptr<RasterImage>;

Image Make(int w, int h, uint32_t fill)
{
  Image image(RasterImage::Create(w, h));
  if (image) image->Fill(fill);
  return image;
}

// The result is signed so that Near can subtract two channels and get a negative difference; with
// unsigned words 0x7f - 0x80 would wrap to a huge value.
int Channel(uint32_t p, int shift)
{
  return int((p >> shift) & 0xff);
}

// Pixel words agree channel by channel within the 8-bit arithmetic's rounding.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance)
{
  for (int shift : {24, 16, 8, 0})
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << actual << ", expected 0x" << expected;
  return ::testing::AssertionSuccess();
}

// Sides are tried at zero, below zero and just past kMaxDimension. One row has kMaxDimension both
// ways, where the pixel total must be refused, while 4096 x 4096 must still be accepted.
TEST(RasterImage, CreateRejectsSizesOutsideTheCaps)
{
  struct Case
  {
    int w, h;
    bool ok;
  } cases[] = {
      {1, 1, true},
      {554, 228, true},
      {0, 10, false},
      {10, 0, false},
      {-1, 5, false},
      {RasterImage::kMaxDimension + 1, 1, false},
      {RasterImage::kMaxDimension, RasterImage::kMaxDimension, false},
      {4096, 4096, true},
  };
  for (const Case& c : cases)
  {
    Image image(RasterImage::Create(c.w, c.h));
    EXPECT_EQ(image != nullptr, c.ok) << c.w << "x" << c.h;
    if (image)
    {
      EXPECT_EQ(image->getWidth(), c.w);
      EXPECT_EQ(image->getHeight(), c.h);
      EXPECT_GE(image->getRowSpan(), c.w);
      EXPECT_EQ(image->GetPixel(c.w - 1, c.h - 1), 0u);
    }
  }
}

// Premultiplied source and destination pixels for one blit of each mode.
struct BlendCase
{
  const char* what;
  ERasterBlend mode;
  float weight;
  uint32_t src, dst, expected;
  // The blit's return value: whether it composited at all, not whether a pixel changed. A
  // transparent source in over mode expects true with the destination intact, while zero and NaN
  // weights expect false.
  bool composited;
};

class BlendModes : public ::testing::TestWithParam<BlendCase>
{};

TEST_P(BlendModes, OnePixelResult)
{
  const BlendCase& c = GetParam();
  Image src = Make(1, 1, c.src);
  Image dst = Make(1, 1, c.dst);
  EXPECT_EQ(RasterBlit(*src, 0, 0, 1, 1, *dst, 0, 0, c.mode, c.weight), c.composited);
  EXPECT_TRUE(Near(dst->GetPixel(0, 0), c.expected, 1)) << c.what;
}

// Dodge in straight terms: d / (1 - s), capped at 1, zero stays zero.
uint32_t OpaqueDodge(int s, int d)
{
  // The zero test comes first, so white over black gives 0 and not 255, and the white test keeps
  // 255 - sc from being a zero divisor. For sc = 128 and dc = 64 the result is 64 * 255 / 127 =
  // 128.5, rounded to 129.
  auto one = [](int sc, int dc) {
    if (dc == 0) return 0;
    if (sc >= 255) return 255;
    return std::min(255, int(std::lround(dc * 255.0 / (255 - sc))));
  };
  return 0xff000000u | uint32_t(one(s, d) << 16) | uint32_t(one(s, d) << 8) | uint32_t(one(s, d));
}

uint32_t Grey(int v)
{
  return 0xff000000u | uint32_t(v << 16 | v << 8 | v);
}

// The expected words can be worked out by channel. Over: 0x80400000 has alpha 128, so 127/255 of
// the blue 0xff stays, which is 0x7f, and red is added as 0x40. Copy takes the red 0x40 as if the
// source were opaque; at weight 0.5 it becomes 0x20 and the blue falls to 0x7f. Additive at weight
// 0.5 turns the colour 0x804020 into 0x402010, and adding 0x101010 gives 0x503020.
INSTANTIATE_TEST_SUITE_P(
    Table, BlendModes,
    ::testing::Values(
        BlendCase{
            "over, half-transparent red on blue", ERasterBlend::kOver, 1.0f, 0x80400000, 0xff0000ff, 0xff40007f, true},
        BlendCase{
            "over, opaque red at half weight", ERasterBlend::kOver, 0.5f, 0xffff0000, 0xff0000ff, 0xff80007f, true},
        BlendCase{"over, transparent source keeps destination",
                  ERasterBlend::kOver,
                  1.0f,
                  0x00000000,
                  0xff123456,
                  0xff123456,
                  true},
        BlendCase{"copy ignores source alpha", ERasterBlend::kCopy, 1.0f, 0x80400000, 0xff0000ff, 0xff400000, true},
        BlendCase{"copy of a transparent pixel still replaces",
                  ERasterBlend::kCopy,
                  1.0f,
                  0x00000000,
                  0xff123456,
                  0xff000000,
                  true},
        BlendCase{"copy at half weight mixes by weight alone",
                  ERasterBlend::kCopy,
                  0.5f,
                  0x80400000,
                  0xff0000ff,
                  0xff20007f,
                  true},
        BlendCase{"additive saturates", ERasterBlend::kAdditive, 1.0f, 0x80400000, 0xff2020ff, 0xff6020ff, true},
        BlendCase{"additive scaled by weight", ERasterBlend::kAdditive, 0.5f, 0xff804020, 0xff101010, 0xff503020, true},
        BlendCase{"additive of transparent black changes nothing",
                  ERasterBlend::kAdditive,
                  1.0f,
                  0x00000000,
                  0xff101010,
                  0xff101010,
                  true},
        BlendCase{"dodge brightens", ERasterBlend::kDodge, 1.0f, Grey(128), Grey(64), OpaqueDodge(128, 64), true},
        BlendCase{"dodge keeps black", ERasterBlend::kDodge, 1.0f, Grey(200), Grey(0), Grey(0), true},
        BlendCase{"dodge with white source saturates", ERasterBlend::kDodge, 1.0f, Grey(255), Grey(1), Grey(255), true},
        BlendCase{"dodge of a transparent source changes nothing",
                  ERasterBlend::kDodge,
                  1.0f,
                  0x00000000,
                  Grey(90),
                  Grey(90),
                  true},
        BlendCase{"zero weight changes nothing", ERasterBlend::kOver, 0.0f, 0xffff0000, 0xff0000ff, 0xff0000ff, false},
        BlendCase{"NaN weight changes nothing",
                  ERasterBlend::kCopy,
                  std::nanf(""),
                  0xffff0000,
                  0xff0000ff,
                  0xff0000ff,
                  false},
        BlendCase{
            "weight above one counts as one", ERasterBlend::kOver, 3.0f, 0xffff0000, 0xff0000ff, 0xffff0000, true}));

// The weight mixes the old pixel with the full dodge; it does not weaken the source first, which
// would give about 85. Grey 64 dodged by 128 is 129, so the expected middle is 96.5, and the
// tolerance of 1.5 accepts 95 to 98.
TEST(RasterBlit, DodgeAtHalfWeightLiesBetweenDestinationAndFullDodge)
{
  Image src = Make(1, 1, Grey(128));
  Image dst = Make(1, 1, Grey(64));
  ASSERT_TRUE(RasterBlit(*src, 0, 0, 1, 1, *dst, 0, 0, ERasterBlend::kDodge, 0.5f));
  const int full = Channel(OpaqueDodge(128, 64), 16);
  EXPECT_NEAR(Channel(dst->GetPixel(0, 0), 16), (64 + full) / 2.0, 1.5);
}

// Every pixel of a 4x4 source is distinct; a blit at any offset must move
// exactly the overlapping pixels and leave the rest of the destination alone.
struct ClipCase
{
  int srcX, srcY, w, h, dstX, dstY;
};

class BlitClipping : public ::testing::TestWithParam<ClipCase>
{};

TEST_P(BlitClipping, MovesExactlyTheOverlap)
{
  const ClipCase& c = GetParam();
  const int sw = 4, sh = 4, dw = 6, dh = 5;
  const uint32_t untouched = 0xff000000;
  Image src = Make(sw, sh, 0);
  // Green holds the column and blue the row, both from 0x10 up: source pixel (2, 3) is 0xff001213.
  // No source pixel equals the untouched black, and a wrong pixel shows where it came from.
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) src->SetPixel(x, y, 0xff000000u | uint32_t(0x10 + x) << 8 | uint32_t(0x10 + y));
  Image dst = Make(dw, dh, untouched);

  RasterBlit(*src, c.srcX, c.srcY, c.w, c.h, *dst, c.dstX, c.dstY, ERasterBlend::kCopy, 1.0f);

  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
    {
      // Maps a destination pixel back to its source pixel. The sums are 64-bit because of the row
      // with dstX = -2147483647: 1 + 0 + 2147483647 would not fit an int.
      const int64_t sx = int64_t(c.srcX) + x - c.dstX, sy = int64_t(c.srcY) + y - c.dstY;
      const bool inArea = x >= c.dstX && x < int64_t(c.dstX) + c.w && y >= c.dstY && y < int64_t(c.dstY) + c.h;
      const bool inSource = sx >= 0 && sx < sw && sy >= 0 && sy < sh;
      // A pixel changes only when it lies in the requested area and its source pixel exists.
      // Copying 4 x 4 to (4, 3) in the 6 x 5 destination leaves 2 x 2 such pixels.
      const uint32_t expected = (inArea && inSource) ? src->GetPixel(int(sx), int(sy)) : untouched;
      EXPECT_EQ(dst->GetPixel(x, y), expected) << "at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlitClipping,
                         ::testing::Values(ClipCase{0, 0, 4, 4, 1, 1},    // inside
                                           ClipCase{0, 0, 4, 4, 4, 3},    // past the right and bottom edges
                                           ClipCase{0, 0, 4, 4, -2, -3},  // past the left and top edges
                                           ClipCase{-2, -1, 4, 4, 0, 0},  // source origin outside the source
                                           ClipCase{2, 2, 10, 10, 0, 0},  // area larger than the source
                                           ClipCase{1, 0, 2, 3, 3, 2},    // sub-rectangle
                                           ClipCase{0, 0, 4, 4, 6, 0},    // just right of the destination
                                           ClipCase{4, 0, 4, 4, 0, 0},    // source area beyond its image
                                           ClipCase{0, 0, 0, 4, 0, 0},    // zero width
                                           ClipCase{0, 0, -3, 4, 0, 0},   // negative width
                                           ClipCase{1, 1, 2147483647, 2147483647, -2147483647, 1}));  // no overflow

}  // namespace

namespace {

TEST(RasterBlitScaled, ModesWeightsAndBoundsMatchTheUnscaledBlit)
{
  // A half-transparent red area enlarged three times onto opaque blue: every
  // covered pixel must equal what the 1:1 blit makes of one pixel.
  Image src = Make(2, 2, 0x80800000);
  // Scale 3.0 turns the 2 x 2 area into 6 x 6 pixels, which placed at (1, 1) fill columns and rows
  // 1 to 6. The source is one flat colour, so each covered pixel has the same expected value.
  std::unique_ptr<RasterScaledArea> area(RasterScaledArea::Create(*src, 0, 0, 2, 2, 3.0));
  ASSERT_NE(area, nullptr);
  struct Case
  {
    ERasterBlend mode;
    float weight;
  } cases[] = {
      {ERasterBlend::kOver, 1.0f},
      {ERasterBlend::kCopy, 1.0f},
      {ERasterBlend::kCopy, 0.25f},
      {ERasterBlend::kAdditive, 1.0f},
      {ERasterBlend::kOver, 0.5f},
  };
  for (const Case& c : cases)
  {
    Image expected = Make(1, 1, 0xff0000ff);
    RasterBlit(*src, 0, 0, 1, 1, *expected, 0, 0, c.mode, c.weight);
    Image dst = Make(8, 8, 0xff0000ff);
    EXPECT_TRUE(RasterBlitScaled(*area, 1.0, 1.0, *dst, 1, 1, 7, 7, c.mode, c.weight));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
      {
        const bool inside = x >= 1 && x < 7 && y >= 1 && y < 7;
        EXPECT_TRUE(Near(dst->GetPixel(x, y), inside ? expected->GetPixel(0, 0) : 0xff0000ff, 1))
            << int(c.mode) << " " << c.weight << " at " << x << "," << y;
      }
  }

  Image dst = Make(4, 4, 0xff0000ff);
  EXPECT_FALSE(RasterBlitScaled(*area, 0.0, 0.0, *dst, 4, 0, 9, 9, ERasterBlend::kOver, 1.0f)) << "clip outside dst";
  EXPECT_FALSE(RasterBlitScaled(*area, std::nan(""), 0.0, *dst, 0, 0, 4, 4, ERasterBlend::kOver, 1.0f));
  EXPECT_FALSE(RasterBlitScaled(*area, 0.0, 0.0, *dst, 0, 0, 4, 4, ERasterBlend::kOver, 0.0f));
  // From -100 an enlargement 6 pixels wide ends at -94, short of column 0, yet true is expected:
  // the result does not promise that a pixel was covered.
  EXPECT_TRUE(RasterBlitScaled(*area, -100.0, -100.0, *dst, -50, -50, 50, 50, ERasterBlend::kOver, 1.0f))
      << "far-off origins and clips are cut to dst";
}

// An area that sticks out is refused, not cut: x 1 with width 4 ends at 5 in a picture 4 wide, and
// y 5 with height 2 ends at 7 of 6. Touching the picture's edge is fine. Zero and infinite scales
// are refused as well.
TEST(RasterBlitScaled, AreaMustLieInsideItsPicture)
{
  Image src = Make(4, 6, 0xffffffff);
  struct Case
  {
    int x, y, w, h;
    double scale;
    bool ok;
  } cases[] = {
      {0, 0, 4, 6, 1.5, true},
      {0, 2, 4, 2, 0.5, true},
      {1, 0, 4, 6, 2.0, false},
      {0, 5, 4, 2, 2.0, false},
      {-1, 0, 2, 2, 2.0, false},
      {0, 0, 0, 2, 2.0, false},
      {0, 0, 2, 2, 0.0, false},
      {0, 0, 2, 2, std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& c : cases)
  {
    std::unique_ptr<RasterScaledArea> area(RasterScaledArea::Create(*src, c.x, c.y, c.w, c.h, c.scale));
    EXPECT_EQ(area != nullptr, c.ok) << c.x << "," << c.y << " " << c.w << "x" << c.h << " @" << c.scale;
  }
}

}  // namespace
