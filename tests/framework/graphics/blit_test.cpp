/*
 * Checks what DrawBitmap writes into the back buffer: blend methods, clipping, the choice of a
 * strip frame, and requests with nothing to draw. The tests call it directly instead of through a
 * drawing pass, so they set the clip rectangle themselves, draw over blue and read pixels back. In
 * the clipping and frame tests the source colour tells which pixel or frame was copied. One
 * overload takes a source offset, the other a frame number counted from 1.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/framework/graphics/EditorFakes.h"

namespace {

// A 20 x 10 back buffer filled with opaque blue; blits are checked pixel by
// pixel against what the clip and the mode allow.
class CoreBlit : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // PrepDraw creates the back buffer, so it must come before the fill.
    graphics.PrepDraw();
    ASSERT_NE(graphics.GetBackBuffer(), nullptr);
    graphics.GetBackBuffer()->Fill(kBlue);
  }

  uint32_t At(int x, int y) { return graphics.GetBackBuffer()->GetPixel(x, y); }

  // MakeStrip also numbers its frames in the blue channel, where this value would be frame 255.
  // The strips here stop at 31, so background and picture stay distinct.
  static constexpr uint32_t kBlue = 0xff0000ff;
  // Declared before graphics, which takes its address and must be destroyed first.
  RecordingPlug plug;
  TestGraphics graphics{&plug, 20, 10};
};

TEST_F(CoreBlit, EachBlendMethodComposites)
{
  // Half-transparent red, premultiplied.
  std::unique_ptr<RasterImage> image(RasterImage::Create(1, 1));
  image->Fill(0x80800000);
  IBitmap bitmap(image.get(), 1, 1);
  // Over keeps 255 - 128 = 127 (0x7f) of the blue and adds red 0x80. Copy at quarter weight mixes
  // red 128 x 0.25 = 32 (0x20) with blue 255 x 0.75 = 191 (0xbf).
  struct Case
  {
    const char* what;
    int method;
    float weight;
    uint32_t expected;
    bool nullBlend;
  } cases[] = {
      {"null blend is source over", 0, 1.0f, 0xff80007f, true},
      {"over", IChannelBlend::kBlendOver, 1.0f, 0xff80007f, false},
      {"copy ignores alpha", IChannelBlend::kBlendCopy, 1.0f, 0xff800000, false},
      {"copy at quarter weight", IChannelBlend::kBlendCopy, 0.25f, 0xff2000bf, false},
      {"additive", IChannelBlend::kBlendAdditive, 1.0f, 0xff8000ff, false},
      {"dodge of blue by red leaves blue", IChannelBlend::kBlendDodge, 1.0f, 0xff0000ff, false},
      {"unknown methods fall back to over", 17, 1.0f, 0xff80007f, false},
  };
  // Each case draws into a column of its own, so it blends with untouched blue and needs no
  // refill.
  int x = 0;
  for (const auto& c : cases)
  {
    IChannelBlend blend(c.method, c.weight);
    graphics.SetClipRect(IRECT(0, 0, 20, 10));
    IRECT dest(x, 0, x + 1, 1);
    EXPECT_TRUE(graphics.DrawBitmap(&bitmap, &dest, 0, 0, c.nullBlend ? nullptr : &blend));
    const uint32_t got = At(x, 0);
    // Channels are compared one by one with a tolerance of one step for rounding.
    for (int shift : {24, 16, 8, 0})
      EXPECT_NEAR(int((got >> shift) & 0xff), int((c.expected >> shift) & 0xff), 1) << c.what;
    ++x;
  }
}

TEST_F(CoreBlit, BlitIsClippedToTheClipRectAndTheBackBuffer)
{
  auto strip = MakeStrip(8, 8, 1);  // opaque 0xff000001
  IBitmap bitmap(strip.get(), 8, 8);
  struct Case
  {
    IRECT clip, dest;
    IRECT expected;
  } cases[] = {
      {IRECT(0, 0, 20, 10), IRECT(2, 1, 10, 9), IRECT(2, 1, 10, 9)},
      {IRECT(4, 3, 6, 5), IRECT(2, 1, 10, 9), IRECT(4, 3, 6, 5)},
      {IRECT(0, 0, 20, 10), IRECT(16, 6, 24, 14), IRECT(16, 6, 20, 10)},  // past the buffer
      {IRECT(0, 0, 20, 10), IRECT(-5, -5, 3, 3), IRECT(0, 0, 3, 3)},      // before the buffer
      {IRECT(10, 0, 20, 10), IRECT(2, 1, 10, 9), IRECT()},                // touching: nothing
      {IRECT(), IRECT(2, 1, 10, 9), IRECT()},                             // empty clip
  };
  for (const auto& c : cases)
  {
    // The destinations overlap between cases, so earlier pixels must be wiped.
    graphics.GetBackBuffer()->Fill(kBlue);
    graphics.SetClipRect(c.clip);
    IRECT dest = c.dest;
    EXPECT_TRUE(graphics.DrawBitmap(&bitmap, &dest, 0, 0, nullptr));
    // The whole buffer is scanned, so a pixel written outside the expected area fails too. Right
    // and bottom edges are exclusive: 16..24 cut at 20 leaves columns 16 to 19.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x)
        EXPECT_EQ(At(x, y), c.expected.Contains(x, y) ? 0xff000001u : kBlue)
            << "clip " << c.clip.L << "," << c.clip.T << " dest " << c.dest.L << "," << c.dest.T << " at " << x << ","
            << y;
  }
}

TEST_F(CoreBlit, ClippedAreaStartsAtTheMatchingSourcePixel)
{
  std::unique_ptr<RasterImage> image(RasterImage::Create(4, 4));
  // Each pixel holds its own position, x in the second-lowest byte and y in the lowest.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image->SetPixel(x, y, 0xff000000u | uint32_t(x << 8 | y));
  IBitmap bitmap(image.get(), 4, 4);
  graphics.SetClipRect(IRECT(6, 3, 20, 10));
  // The clip cuts off one column (6 - 5) and one row (3 - 2), so copying must start at source (1,
  // 1) and not at (0, 0).
  IRECT dest(5, 2, 9, 6);
  graphics.DrawBitmap(&bitmap, &dest, 0, 0, nullptr);
  EXPECT_EQ(At(5, 2), kBlue);
  EXPECT_EQ(At(6, 3), 0xff000101u) << "source (1, 1)";
  EXPECT_EQ(At(8, 5), 0xff000303u) << "source (3, 3)";
}

TEST_F(CoreBlit, FilmstripFramesStartWhereTheyShould)
{
  graphics.SetClipRect(IRECT(0, 0, 20, 10));
  const int h = 3;
  auto strip = MakeStrip(2, h, 31);
  IBitmap bitmap(strip.get(), 2, h * 31, 31);
  struct Case
  {
    int frame;
    uint32_t expected;
  } cases[] = {
      {1, 0xff000001},
      {2, 0xff000002},
      {16, 0xff000010},
      {31, 0xff00001f},
      {0, 0xff000001},
      {-4, 0xff000001},  // frames below 1 show the first
      {32, kBlue},       // past the strip: nothing
  };
  // Frame i starts at row (i - 1) x 3: frame 16 at row 45, and frame 32 at row 93, just below the
  // last row of the strip.
  for (const auto& c : cases)
  {
    graphics.GetBackBuffer()->Fill(kBlue);
    IRECT dest(0, 0, 2, h);
    graphics.DrawBitmap(&bitmap, &dest, c.frame, nullptr);
    EXPECT_EQ(At(0, 0), c.expected) << "frame " << c.frame;
    // The opposite corner catches an offset that is wrong by a row, which would show the next
    // frame here.
    EXPECT_EQ(At(1, h - 1), c.expected) << "frame " << c.frame;
  }

  // Side-by-side frames, and offsets rounded from W x (i - 1) / N.
  std::unique_ptr<RasterImage> wide(RasterImage::Create(10, 1));
  // The colour is the column number, so the leftmost drawn pixel reveals the source offset.
  for (int x = 0; x < 10; ++x) wide->SetPixel(x, 0, 0xff000000u | uint32_t(x));
  // One half is added before truncating: 10 x 2 / 3 = 6.67 becomes 7, where plain truncation would
  // give 6.
  IBitmap horizontal(wide.get(), 10, 1, 3, true);  // offsets 0, int(3.83) = 3, int(7.17) = 7
  for (auto [frame, column] : {std::pair{1, 0}, {2, 3}, {3, 7}})
  {
    IRECT dest(0, 5, 3, 6);
    graphics.DrawBitmap(&horizontal, &dest, frame, nullptr);
    EXPECT_EQ(At(0, 5), 0xff000000u | uint32_t(column)) << "frame " << frame;
  }

  // A one-frame bitmap always starts at its origin.
  IBitmap single(strip.get(), 2, h * 31, 1);
  IRECT dest(0, 0, 2, h);
  // The strip still holds 31 frames, so following the 5 would show another colour; the bitmap's
  // own count of one decides.
  graphics.DrawBitmap(&single, &dest, 5, nullptr);
  EXPECT_EQ(At(0, 0), 0xff000001u);
}

TEST_F(CoreBlit, MissingImageOrBackBufferDrawsNothing)
{
  graphics.SetClipRect(IRECT(0, 0, 20, 10));
  IBitmap none;
  IRECT dest(0, 0, 5, 5);
  // Both overloads report success for a bitmap without an image, so only the pixels show that
  // nothing was drawn.
  EXPECT_TRUE(graphics.DrawBitmap(&none, &dest, 0, 0, nullptr));
  EXPECT_TRUE(graphics.DrawBitmap(&none, &dest, 3, nullptr));
  EXPECT_EQ(At(0, 0), kBlue);

  TestGraphics unprepared(&plug, 20, 10);  // no back buffer yet
  auto strip = MakeStrip(2, 2, 1);
  IBitmap bitmap(strip.get(), 2, 2);
  unprepared.SetClipRect(IRECT(0, 0, 20, 10));
  // There is no buffer to read back; the check is that the call returns true.
  EXPECT_TRUE(unprepared.DrawBitmap(&bitmap, &dest, 0, 0, nullptr));
}

}  // namespace
