// The editor at a screen scale: back buffer size, which picture set draws,
// where and how the pictures land in device pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "framework/graphics/BitmapStorage.h"
#include "tests/framework/graphics/EditorFakes.h"

namespace {

// Frame f (from 1) of the scale-1 strip is 0xff0000nn with nn = f; of the
// twice-size strip 0xff00nn00, so a pixel tells which set drew it.
std::unique_ptr<RasterImage> MakeStrip2x(int w, int h, int frames)
{
  std::unique_ptr<RasterImage> image(RasterImage::Create(2 * w, 2 * h * frames));
  for (int y = 0; y < 2 * h * frames; ++y)
    for (int x = 0; x < 2 * w; ++x) image->SetPixel(x, y, 0xff000000u | uint32_t(y / (2 * h) + 1) << 8);
  return image;
}

constexpr uint32_t kFrame2 = 0xff000002, kFrame2x2 = 0xff000200, kBlack = 0xff000000;

// A 20 x 12 editor with one 4 x 4 three-frame knob picture at (3, 2).
class ScaledEditor : public ::testing::Test
{
protected:
  ScaledEditor()
  {
    graphics.mLoader = [this](int, const char* name) -> RasterImage* {
      asked.push_back(name);
      const std::string n = name;
      if (n == "K.png") return MakeStrip(4, 4, 3).release();
      if (n == "K@2x.png" && highRes) return highRes().release();
      return nullptr;
    };
  }

  // Loads the picture under a fresh id (the cache is process-wide) and
  // draws frame 2 of it over a black back buffer.
  void DrawFrame2(double scale)
  {
    static int nextID = 880100;
    lastID = ++nextID;
    bitmap = graphics.LoadIBitmap(lastID, "K.png", 3, false);
    ASSERT_NE(bitmap.mImage, nullptr);
    graphics.PrepDraw();
    ASSERT_TRUE(graphics.SetScale(scale));
    graphics.GetBackBuffer()->Fill(kBlack);
    graphics.SetClipRect(IRECT(0, 0, 20, 12));
    IRECT dest(3, 2, bitmap);
    graphics.DrawBitmap(&bitmap, &dest, 2, nullptr);
  }

  uint32_t At(int x, int y) { return graphics.GetBackBuffer()->GetPixel(x, y); }

  RecordingPlug plug;
  TestGraphics graphics{&plug, 20, 12};
  std::function<std::unique_ptr<RasterImage>()> highRes = [] { return MakeStrip2x(4, 4, 3); };
  std::vector<std::string> asked;
  IBitmap bitmap;
  int lastID = 0;
};

TEST_F(ScaledEditor, RefusedScalesKeepTheScaleAndTheBackBuffer)
{
  graphics.PrepDraw();
  ASSERT_TRUE(graphics.SetScale(1.5));
  const RasterImage* buffer = graphics.GetBackBuffer();
  for (double bad : {0.0, -2.0, 4.5, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
  {
    EXPECT_FALSE(graphics.SetScale(bad)) << bad;
    EXPECT_EQ(graphics.Scale(), 1.5);
  }
  EXPECT_EQ(graphics.GetBackBuffer(), buffer);
  EXPECT_EQ(graphics.GetBackBuffer()->getWidth(), 30);
  EXPECT_EQ(graphics.GetBackBuffer()->getHeight(), 18);
}

TEST_F(ScaledEditor, BackBufferHasTheDeviceSize)
{
  struct Case
  {
    double scale;
    int w, h;
  } cases[] = {{1.0, 20, 12}, {1.5, 30, 18}, {2.0, 40, 24}, {1.25, 25, 15}};
  for (const Case& c : cases)
  {
    ASSERT_TRUE(graphics.SetScale(c.scale));
    graphics.PrepDraw();  // made at the scale set before it, resized after it
    EXPECT_EQ(graphics.DeviceWidth(), c.w);
    EXPECT_EQ(graphics.DeviceHeight(), c.h);
    EXPECT_EQ(graphics.GetBackBuffer()->getWidth(), c.w) << c.scale;
    EXPECT_EQ(graphics.GetBackBuffer()->getHeight(), c.h) << c.scale;
  }
}

TEST_F(ScaledEditor, ScaleOneNeverAsksForTheTwiceSizeSet)
{
  DrawFrame2(1.0);
  EXPECT_EQ(asked, (std::vector<std::string>{"K.png"}));
  EXPECT_FALSE(graphics.UsesHighResolutionPictures());
  EXPECT_EQ(At(3, 2), kFrame2);
  EXPECT_EQ(At(6, 5), kFrame2);
  EXPECT_EQ(At(7, 5), kBlack);
}

TEST_F(ScaledEditor, ScaleTwoDrawsTheTwiceSizeSetPixelForPixel)
{
  DrawFrame2(2.0);
  EXPECT_EQ(asked, (std::vector<std::string>{"K.png", "K@2x.png"}));
  EXPECT_TRUE(graphics.UsesHighResolutionPictures());
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x)
    {
      const bool inside = x >= 6 && x < 14 && y >= 4 && y < 12;
      ASSERT_EQ(At(x, y), inside ? kFrame2x2 : kBlack) << x << "," << y;
    }
}

TEST_F(ScaledEditor, ScaleOneAndAHalfSmoothsTheTwiceSizeSetWithoutTouchingTheNextFrame)
{
  // Device rectangle 4.5 .. 10.5 x 3 .. 9: whole pixels 5..9 inside, the
  // half-covered columns 4 and 10 take the frame's edge colour.
  DrawFrame2(1.5);
  EXPECT_TRUE(graphics.UsesHighResolutionPictures());
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 30; ++x)
    {
      const bool inside = x >= 4 && x < 11 && y >= 3 && y < 9;
      const uint32_t p = At(x, y);
      if (inside)
        // Frames 1 and 3 (other green levels) must not bleed in.
        EXPECT_NEAR(int((p >> 8) & 0xff), 2, 0) << x << "," << y;
      else
        EXPECT_EQ(p, kBlack) << x << "," << y;
    }
}

TEST_F(ScaledEditor, MissingOrMisfitTwiceSizePictureFallsBackToTheScaleOneSet)
{
  struct Case
  {
    const char* what;
    std::function<std::unique_ptr<RasterImage>()> make;
  } cases[] = {
      {"missing", nullptr},
      {"not twice the size", [] { return MakeStrip2x(3, 4, 3); }},
  };
  for (const Case& c : cases)
  {
    highRes = c.make;
    DrawFrame2(2.0);
    EXPECT_FALSE(graphics.UsesHighResolutionPictures()) << c.what;
    // The scale-1 frame enlarged: still a whole editor, in the right place.
    EXPECT_EQ(At(6, 4), kFrame2) << c.what;
    EXPECT_EQ(At(13, 11), kFrame2) << c.what;
    EXPECT_EQ(At(14, 11), kBlack) << c.what;
    EXPECT_EQ(At(5, 4), kBlack) << c.what;
    ASSERT_TRUE(graphics.SetScale(1.0));
  }
}

TEST_F(ScaledEditor, OneMissingTwiceSizePictureFallsTheWholeSetBack)
{
  graphics.LoadIBitmap(880190, "K.png", 3, false);
  graphics.LoadIBitmap(880191, "L.png", 1, false);  // the loader has no L.png
  std::map<std::string, int> counts;
  graphics.mLoader = [&](int, const char* name) -> RasterImage* {
    ++counts[name];
    const std::string n = name;
    if (n == "L.png") return MakeStrip(2, 2, 1).release();
    if (n == "K@2x.png") return MakeStrip2x(4, 4, 3).release();
    return nullptr;
  };
  graphics.LoadIBitmap(880191, "L.png", 1, false);
  ASSERT_TRUE(graphics.SetScale(2.0));
  EXPECT_FALSE(graphics.UsesHighResolutionPictures()) << "L@2x.png is missing";
  EXPECT_EQ(counts["K@2x.png"], 1);
  EXPECT_EQ(counts["L@2x.png"], 1);
}

TEST_F(ScaledEditor, SecondEditorTakesTheCachedTwiceSizeSet)
{
  DrawFrame2(2.0);
  RecordingPlug otherPlug;
  TestGraphics other(&otherPlug, 20, 12);
  ASSERT_TRUE(other.SetScale(2.0));
  const IBitmap again = other.LoadIBitmap(lastID, "K.png", 3, false);
  EXPECT_EQ(again.mImage, bitmap.mImage);
  EXPECT_TRUE(other.UsesHighResolutionPictures()) << "a picture loaded after the scale was set";
  EXPECT_EQ(other.mLoads, 0) << "both sets come from the cache";
}

}  // namespace
