// The portable translation between a platform view and the graphics core.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include <cstring>
#include <limits>
#include <vector>

#include "framework/graphics/EditorScale.h"
#include "framework/graphics/EventMapping.h"
#include "framework/graphics/x11/X11Input.h"

using namespace EventMapping;

namespace {

bool SameMod(const IMouseMod& a, const IMouseMod& b)
{
  return a.L == b.L && a.R == b.R && a.S == b.S && a.C == b.C && a.A == b.A;
}

}  // namespace

TEST(EventMappingPosition, ViewPixelIsOffsetByTwoInBothAxes)
{
  struct Case
  {
    int c, r, x, y;
  };
  const Case cases[] = {
      {10, 10, 8, 8},  // ten right and ten down from the corner
      {0, 0, -2, -2},  // the corner itself lies outside the editor
      {2, 2, 0, 0},
      {555, 229, 553, 227},
      {368, 31, 366, 29},  // top-left pixel of the Boost knob
  };
  for (const Case& k : cases)
  {
    const EditorPoint p = ViewPixelToEditor(k.c, k.r);
    EXPECT_EQ(p.x, k.x) << k.c << "," << k.r;
    EXPECT_EQ(p.y, k.y) << k.c << "," << k.r;
  }
}

TEST(EventMappingInvalidation, DirtyUnionGrowsOnePixelRightAndBottom)
{
  struct Case
  {
    IRECT dirty;
    int x, y, w, h;
  };
  const Case cases[] = {
      {IRECT(366, 29, 400, 60), 366, 29, 35, 32},
      {IRECT(0, 0, 554, 228), 0, 0, 555, 229},
      {IRECT(5, 7, 5, 7), 5, 7, 1, 1},  // a degenerate union still invalidates one pixel
  };
  for (const Case& k : cases)
  {
    const WindowRect r = GrownInvalidation(k.dirty);
    EXPECT_EQ(r.x, k.x);
    EXPECT_EQ(r.y, k.y);
    EXPECT_EQ(r.w, k.w);
    EXPECT_EQ(r.h, k.h);
  }
}

TEST(EventMappingInvalidation, GrownRectangleMatchesBottomUpRuleWhenFlipped)
{
  // A bottom-up view invalidates origin (L, H - 1 - B), size (W + 1, H + 1).
  // Flipping that back to top-down rows must give the same area.
  const int height = 228;
  const IRECT dirty(366, 29, 400, 60);
  const int bottomUpY = height - 1 - dirty.B;
  const int bottomUpH = dirty.B - dirty.T + 1;
  const WindowRect r = GrownInvalidation(dirty);
  EXPECT_EQ(r.y, height - (bottomUpY + bottomUpH));
  EXPECT_EQ(r.h, bottomUpH);
  EXPECT_EQ(bottomUpY, height - 61);
}

TEST(EventMappingInvalidation, ClipToWindow)
{
  struct Case
  {
    WindowRect in, out;
  };
  const Case cases[] = {
      {{0, 0, 555, 229}, {0, 0, 554, 228}},  // full invalidation is cut at the edges
      {{-5, -5, 10, 10}, {0, 0, 5, 5}},
      {{600, 10, 5, 5}, {0, 0, 0, 0}},                 // wholly outside
      {{10, 10, 0, 5}, {0, 0, 0, 0}},                  // empty stays empty
      {{2147483600, 0, 2147483600, 5}, {0, 0, 0, 0}},  // no overflow on huge values
      {{-2147483647, 0, 2147483647, 5}, {0, 0, 0, 0}},
  };
  for (const Case& k : cases)
  {
    const WindowRect r = ClipToWindow(k.in, 554, 228);
    EXPECT_EQ(r.x, k.out.x);
    EXPECT_EQ(r.y, k.out.y);
    EXPECT_EQ(r.w, k.out.w);
    EXPECT_EQ(r.h, k.out.h);
    EXPECT_EQ(r.Empty(), k.out.w == 0);
  }
}

TEST(EventMappingInvalidation, PaintAreaIsTheSameRectangleInEditorTerms)
{
  const IRECT r = PaintAreaToEditor(WindowRect{366, 29, 35, 32});
  EXPECT_EQ(r, IRECT(366, 29, 401, 61));
}

TEST(EventMappingModifiers, XStateToMouseMod)
{
  struct Case
  {
    EMouseKind kind;
    unsigned int state;
    IMouseMod expected;
  };
  const Case cases[] = {
      {EMouseKind::kLeftFamily, 0, IMouseMod(true, false)},
      {EMouseKind::kLeftFamily, ShiftMask, IMouseMod(true, false, true, false, false)},
      {EMouseKind::kLeftFamily, ControlMask, IMouseMod(true, false, false, true, false)},
      {EMouseKind::kLeftFamily, Mod1Mask, IMouseMod(true, false, false, false, true)},
      // Super stands in for command: command + left counts as right.
      {EMouseKind::kLeftFamily, Mod4Mask, IMouseMod(true, true)},
      {EMouseKind::kLeftFamily, ShiftMask | ControlMask | Mod1Mask | Mod4Mask, IMouseMod(true, true, true, true, true)},
      // Lock, NumLock (Mod2) and button bits change nothing.
      {EMouseKind::kLeftFamily, LockMask | Mod2Mask | Button1Mask, IMouseMod(true, false)},
      {EMouseKind::kRightButton, 0, IMouseMod(false, true)},
      // The command key is ignored on the right button.
      {EMouseKind::kRightButton, Mod4Mask, IMouseMod(false, true)},
      {EMouseKind::kRightButton, ShiftMask | Mod1Mask, IMouseMod(false, true, true, false, true)},
  };
  for (const Case& k : cases)
  {
    const IMouseMod m = MouseModFor(k.kind, X11Input::ModifiersFromState(k.state));
    EXPECT_TRUE(SameMod(m, k.expected)) << "state " << k.state << " kind " << static_cast<int>(k.kind);
  }
}

TEST(EventMappingModifiers, MotionRowFollowsTheHeldButton)
{
  EXPECT_EQ(X11Input::MotionKindFromState(0), EMouseKind::kLeftFamily);
  EXPECT_EQ(X11Input::MotionKindFromState(Button1Mask), EMouseKind::kLeftFamily);
  EXPECT_EQ(X11Input::MotionKindFromState(Button3Mask), EMouseKind::kRightButton);
  EXPECT_EQ(X11Input::MotionKindFromState(Button1Mask | Button3Mask), EMouseKind::kLeftFamily);
}

TEST(EventMappingButtons, ButtonNumbers)
{
  struct Case
  {
    unsigned int button;
    EButtonRole role;
    int d;
  };
  const Case cases[] = {
      {1, EButtonRole::kLeft, 0},
      {2, EButtonRole::kIgnored, 0},
      {3, EButtonRole::kRight, 0},
      {4, EButtonRole::kWheel, 1},
      {5, EButtonRole::kWheel, -1},
      {6, EButtonRole::kIgnored, 0},
      {7, EButtonRole::kIgnored, 0},
      {8, EButtonRole::kIgnored, 0},
      {0, EButtonRole::kIgnored, 0},
  };
  for (const Case& k : cases)
  {
    const ButtonAction a = ClassifyButton(k.button);
    EXPECT_EQ(a.role, k.role) << k.button;
    EXPECT_EQ(a.wheelDelta, k.d) << k.button;
  }
}

TEST(EventMappingKeys, KeyCodeTable)
{
  struct Case
  {
    ENamedKey named;
    const char* text;
    int code;
  };
  const Case cases[] = {
      {ENamedKey::kSpace, " ", 0},
      {ENamedKey::kUp, "", 1},  // arrows carry no text on X11 and still map
      {ENamedKey::kDown, "", 2},
      {ENamedKey::kLeft, "", 3},
      {ENamedKey::kRight, "", 4},
      {ENamedKey::kNone, " ", 0},
      {ENamedKey::kNone, "0", 5},
      {ENamedKey::kNone, "7", 12},
      {ENamedKey::kNone, "9", 14},
      {ENamedKey::kNone, "A", 15},
      {ENamedKey::kNone, "a", 15},
      {ENamedKey::kNone, "q", 31},
      {ENamedKey::kNone, "Q", 31},
      {ENamedKey::kNone, "Z", 40},
      {ENamedKey::kNone, "z", 40},
      // Neighbours of the ranges have no code: the host gets them.
      {ENamedKey::kNone, "/", kKeyNotMapped},
      {ENamedKey::kNone, ":", kKeyNotMapped},
      {ENamedKey::kNone, "@", kKeyNotMapped},
      {ENamedKey::kNone, "[", kKeyNotMapped},
      {ENamedKey::kNone, "`", kKeyNotMapped},
      {ENamedKey::kNone, "{", kKeyNotMapped},
      {ENamedKey::kNone, "\t", kKeyNotMapped},
      {ENamedKey::kNone, "\xC3\xA9", kKeyNotMapped},  // one non-ASCII character
      // Not exactly one character: dropped.
      {ENamedKey::kNone, "", kKeyDropped},
      {ENamedKey::kNone, "ab", kKeyDropped},
      {ENamedKey::kNone, "1\xC3\xA9", kKeyDropped},
  };
  for (const Case& k : cases)
    EXPECT_EQ(KeyCodeFor(k.named, k.text, std::strlen(k.text)), k.code) << "'" << k.text << "'";
  EXPECT_EQ(KeyCodeFor(ENamedKey::kNone, nullptr, 0), kKeyDropped);
}

TEST(EventMappingKeys, KeySymsForNamedKeys)
{
  struct Case
  {
    KeySym sym;
    ENamedKey named;
  };
  const Case cases[] = {
      {XK_space, ENamedKey::kSpace},
      {XK_Up, ENamedKey::kUp},
      {XK_Down, ENamedKey::kDown},
      {XK_Left, ENamedKey::kLeft},
      {XK_Right, ENamedKey::kRight},
      {XK_KP_Up, ENamedKey::kUp},
      {XK_a, ENamedKey::kNone},
      {XK_Return, ENamedKey::kNone},
      {NoSymbol, ENamedKey::kNone},
  };
  for (const Case& k : cases) EXPECT_EQ(X11Input::NamedKeyFromKeySym(k.sym), k.named) << k.sym;
}

class DoubleClickTest : public ::testing::Test
{
protected:
  DoubleClickDetector detector;
  bool Left(int x, int y, uint32_t t) { return detector.Press(EMouseKind::kLeftFamily, x, y, t); }
  bool Right(int x, int y, uint32_t t) { return detector.Press(EMouseKind::kRightButton, x, y, t); }
};

TEST_F(DoubleClickTest, SecondLeftPressWithinIntervalAndDistance)
{
  const uint32_t in = DoubleClickDetector::kIntervalMs;
  const int d = DoubleClickDetector::kMaxDistance;
  struct Case
  {
    int dx, dy;
    uint32_t dt;
    bool isDouble;
  };
  const Case cases[] = {
      {0, 0, 0, true},
      {0, 0, in, true},
      {0, 0, in + 1, false},
      {d, -d, 10, true},
      {d + 1, 0, 10, false},
      {0, -(d + 1), 10, false},
  };
  for (const Case& k : cases)
  {
    detector.Reset();
    EXPECT_FALSE(Left(100, 100, 5000));
    EXPECT_EQ(Left(100 + k.dx, 100 + k.dy, 5000 + k.dt), k.isDouble) << k.dx << "," << k.dy << " +" << k.dt;
  }
}

TEST_F(DoubleClickTest, RightButtonNeverDoubleClicksAndBreaksTheSequence)
{
  EXPECT_FALSE(Right(10, 10, 100));
  EXPECT_FALSE(Right(10, 10, 150));
  EXPECT_FALSE(Left(10, 10, 200));
  EXPECT_FALSE(Right(10, 10, 250));
  EXPECT_FALSE(Left(10, 10, 300));  // the right press in between ended the sequence
}

TEST_F(DoubleClickTest, FurtherPressesKeepCountingAndIntervalRunsFromLastPress)
{
  EXPECT_FALSE(Left(10, 10, 0));
  EXPECT_TRUE(Left(10, 10, 300));
  EXPECT_TRUE(Left(10, 10, 600));  // third press: 600 ms after the first, 300 after the second
  EXPECT_FALSE(Left(10, 10, 1200));
}

TEST_F(DoubleClickTest, ClockWrapAround)
{
  EXPECT_FALSE(Left(10, 10, 0xFFFFFF00u));
  EXPECT_TRUE(Left(10, 10, 0x00000010u));  // 272 ms later across the wrap
  detector.Reset();
  EXPECT_FALSE(Left(10, 10, 1000));
  EXPECT_FALSE(Left(10, 10, 900));  // an earlier time is a huge unsigned gap, not a double click
}

// Fine wheel units become whole steps of one notch (120 units here), the
// remainder kept for the next turn the same way and dropped on a reversal.
TEST(EventMappingWheel, FineTurnsBecomeWholeSteps)
{
  struct Turn
  {
    int units, steps;
  };
  struct Case
  {
    const char* what;
    std::vector<Turn> turns;
  } cases[] = {
      {"one notch each way", {{120, 1}, {-120, -1}}},
      {"several notches at once", {{360, 3}, {-240, -2}}},
      {"smooth wheel adds up", {{40, 0}, {40, 0}, {40, 1}, {60, 0}, {60, 1}}},
      {"remainder carries over", {{200, 1}, {40, 1}, {-130, -1}}},
      {"a reversal drops the remainder", {{100, 0}, {-100, 0}, {-20, -1}, {119, 0}}},
      {"zero changes nothing", {{0, 0}, {100, 0}, {0, 0}, {20, 1}}},
      {"the largest Windows delta", {{32767, 273}, {-32768, -273}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    WheelSteps wheel(120);
    for (size_t i = 0; i < c.turns.size(); ++i)
      EXPECT_EQ(wheel.Add(c.turns[i].units), c.turns[i].steps) << "turn " << i;
  }

  WheelSteps reset(120);
  EXPECT_EQ(reset.Add(100), 0);
  reset.Reset();
  EXPECT_EQ(reset.Add(100), 0) << "Reset drops the part of a step";
  WheelSteps unitless(0);  // a nonsensical unit counts each unit as a step
  EXPECT_EQ(unitless.Add(3), 3);
  EXPECT_EQ(unitless.Add(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
}

TEST(EventMappingPixels, DirectFormatDetection)
{
  const PixelFormat x24{0xFF0000u, 0xFF00u, 0xFFu, 32, false};
  EXPECT_TRUE(IsDirectArgbFormat(x24, false));
  EXPECT_FALSE(IsDirectArgbFormat(x24, true));  // byte order differs from the machine's
  EXPECT_FALSE(IsDirectArgbFormat(PixelFormat{0xFFu, 0xFF00u, 0xFF0000u, 32, false}, false));  // BGR
  EXPECT_FALSE(IsDirectArgbFormat(PixelFormat{0xF800u, 0x07E0u, 0x001Fu, 16, false}, false));
}

TEST(EventMappingPixels, ConvertArgbRowToOtherLayouts)
{
  const uint32_t src[3] = {0xFFFF0000u, 0x8000FF00u, 0x00123456u};
  struct Case
  {
    PixelFormat fmt;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      // 32-bit BGR, little-endian: alpha dropped, red in the low byte.
      {{0xFFu, 0xFF00u, 0xFF0000u, 32, false}, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0x12, 0x34, 0x56, 0}},
      // 32-bit xRGB, big-endian pixels.
      {{0xFF0000u, 0xFF00u, 0xFFu, 32, true}, {0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0x12, 0x34, 0x56}},
      // 24-bit packed RGB, little-endian.
      {{0xFF0000u, 0xFF00u, 0xFFu, 24, false}, {0, 0, 0xFF, 0, 0xFF, 0, 0x56, 0x34, 0x12}},
      // RGB 565: red 0xF800, green 0x07E0; 0x123456 -> r 2, g 13, b 10 -> 0x11AA.
      {{0xF800u, 0x07E0u, 0x001Fu, 16, false}, {0x00, 0xF8, 0xE0, 0x07, 0xAA, 0x11}},
      // RGB 332 in one byte: 0x123456 -> r 0, g 1, b 1 -> 0x05.
      {{0xE0u, 0x1Cu, 0x03u, 8, false}, {0xE0, 0x1C, 0x05}},
  };
  for (const Case& k : cases)
  {
    std::vector<uint8_t> out(k.expected.size() + 4, 0xEE);
    ASSERT_TRUE(ConvertArgbRow(src, 3, k.fmt, out.data())) << k.fmt.bitsPerPixel;
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + k.expected.size()), k.expected)
        << k.fmt.bitsPerPixel << " bpp";
    for (size_t i = k.expected.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "wrote past the row";
  }
}

TEST(EventMappingPixels, UnsupportedLayoutsWriteNothing)
{
  const uint32_t src[1] = {0xFFFFFFFFu};
  const PixelFormat bad[] = {
      {0xFF0000u, 0xFF00u, 0xFFu, 12, false},  // not whole bytes
      {0xFF0000u, 0xFF00u, 0xFFu, 64, false},  // wider than a word
      {0, 0, 0, 32, false},                    // no masks (not true colour)
  };
  for (const PixelFormat& f : bad)
  {
    uint8_t out[8];
    std::memset(out, 0xEE, sizeof(out));
    EXPECT_FALSE(ConvertArgbRow(src, 1, f, out));
    for (uint8_t b : out) EXPECT_EQ(b, 0xEE);
  }
}

// ---- the editor at a screen scale ----

TEST(EditorScaleGeometry, AcceptedScalesAndDeviceLengths)
{
  struct Case
  {
    double scale;
    bool accepted;
    int width, height;
  };
  const Case cases[] = {
      {1.0, true, 554, 228},
      {1.5, true, 831, 342},
      {2.0, true, 1108, 456},
      {1.25, true, 693, 285},  // 692.5 rounds away from zero
      {4.0, true, 2216, 912},
      {0.5, true, 277, 114},
      {4.0000001, false, 0, 0},
      {0.0, false, 0, 0},
      {-1.5, false, 0, 0},
      {std::numeric_limits<double>::infinity(), false, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), false, 0, 0},
  };
  for (const Case& k : cases)
  {
    EXPECT_EQ(EditorScale::IsAcceptedScale(k.scale), k.accepted) << k.scale;
    if (!k.accepted) continue;
    EXPECT_EQ(EditorScale::ScaledLength(554, k.scale), k.width) << k.scale;
    EXPECT_EQ(EditorScale::ScaledLength(228, k.scale), k.height) << k.scale;
  }
}

TEST(EventMappingScaled, PointerPositionsAreDividedByTheScale)
{
  struct Case
  {
    double scale;
    int c, r, x, y;
  };
  const Case cases[] = {
      {1.0, 10, 10, 8, 8},
      {1.5, 15, 15, 8, 8},
      {1.5, 16, 14, 8, 7},      // 10.67 and 9.33 land in editor pixels 10 and 9
      {1.5, 552, 46, 366, 28},  // 368 and 30.67: the Boost knob's left edge
      {2.0, 20, 20, 8, 8},
      {2.0, 21, 21, 8, 8},  // both device pixels of editor pixel 10
      {2.0, 736, 62, 366, 29},
      {2.0, 0, 0, -2, -2},
      {2.0, -1, -3, -3, -4},  // left of and above the window (a drag): floor, not truncation
      {1.1, 33, 11, 28, 8},   // 33 / 1.1 is 30 even though the division lands a hair below
  };
  for (const Case& k : cases)
  {
    const EditorPoint p = ViewPixelToEditor(k.c, k.r, k.scale);
    EXPECT_EQ(p.x, k.x) << k.scale << ": " << k.c << "," << k.r;
    EXPECT_EQ(p.y, k.y) << k.scale << ": " << k.c << "," << k.r;
  }
}

TEST(EventMappingScaled, RectanglesWidenToWholePixels)
{
  struct Case
  {
    double scale;
    IRECT dirty;
    WindowRect invalidated;  // dirty grown by one editor pixel, in device pixels
    WindowRect shown;        // dirty itself in device pixels
  };
  const Case cases[] = {
      {1.0, IRECT(366, 29, 400, 60), {366, 29, 35, 32}, {366, 29, 34, 31}},
      {2.0, IRECT(366, 29, 400, 60), {732, 58, 70, 64}, {732, 58, 68, 62}},
      // Odd edges at 1.5 fall inside device pixels: the whole pixel counts.
      {1.5, IRECT(237, 87, 317, 141), {355, 130, 122, 83}, {355, 130, 121, 82}},
      {1.5, IRECT(0, 0, 554, 228), {0, 0, 833, 344}, {0, 0, 831, 342}},
      {1.5, IRECT(5, 7, 5, 7), {7, 10, 2, 2}, {7, 10, 0, 0}},  // no area: invalidates, shows nothing
  };
  for (const Case& k : cases)
  {
    const WindowRect inv = GrownInvalidation(k.dirty, k.scale);
    EXPECT_EQ(inv.x, k.invalidated.x) << k.scale;
    EXPECT_EQ(inv.y, k.invalidated.y) << k.scale;
    EXPECT_EQ(inv.w, k.invalidated.w) << k.scale;
    EXPECT_EQ(inv.h, k.invalidated.h) << k.scale;
    const WindowRect shown = EditorToWindow(k.dirty, k.scale);
    EXPECT_EQ(shown.x, k.shown.x) << k.scale;
    EXPECT_EQ(shown.y, k.shown.y) << k.scale;
    EXPECT_EQ(shown.w, k.shown.w) << k.scale;
    EXPECT_EQ(shown.h, k.shown.h) << k.scale;
  }
}

TEST(EventMappingScaled, PaintAreasCoverEveryEditorPixelTheyTouch)
{
  struct Case
  {
    double scale;
    WindowRect area;
    IRECT editor;
  };
  const Case cases[] = {
      {1.0, {366, 29, 35, 32}, IRECT(366, 29, 401, 61)},
      {2.0, {732, 58, 70, 64}, IRECT(366, 29, 401, 61)},
      {2.0, {733, 59, 1, 1}, IRECT(366, 29, 367, 30)},  // one device pixel: its one editor pixel
      {1.5, {355, 130, 122, 83}, IRECT(236, 86, 318, 142)},
      {1.5, {0, 0, 831, 342}, IRECT(0, 0, 554, 228)},
  };
  for (const Case& k : cases)
    EXPECT_EQ(PaintAreaToEditor(k.area, k.scale), k.editor) << k.scale << ": " << k.area.x << "," << k.area.y;

  // Round trip: the editor area of a paint, shown again, covers the paint.
  for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0})
    for (int x = 0; x < 12; ++x)
    {
      const WindowRect area{x, 2 * x, 3 + x % 4, 1 + x % 3};
      const WindowRect back = EditorToWindow(PaintAreaToEditor(area, scale), scale);
      EXPECT_LE(back.x, area.x) << scale;
      EXPECT_LE(back.y, area.y) << scale;
      EXPECT_GE(back.x + back.w, area.x + area.w) << scale;
      EXPECT_GE(back.y + back.h, area.y + area.h) << scale;
    }
}
