// The Windows editor window, run under Wine on an X server: a small effect
// whose editor holds a background and a knob drawn from generated pictures,
// attached as "HWND" to a top-level window of the test through the VST 3
// view, driven by window messages and by real input, read back from the
// screen.
#include <gtest/gtest.h>

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/win32/IGraphicsWin.h"
#include "framework/raster/RasterImage.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "tests/framework/vst3/FakeHost.h"
#include "tests/framework/vst3/FixtureEffect.h"
#include "tests/framework/graphics/win32/Win32TestHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kW = 554, kH = 228;
constexpr int kKnobX = 200, kKnobY = 60, kKnobSize = 64, kFrames = 16;
constexpr ParamID kKnobParam = FixtureEffect::kGain;

// Every pixel different from its neighbours, so a shifted or scaled copy
// cannot match by chance.
std::unique_ptr<RasterImage> MakeBackground()
{
  std::unique_ptr<RasterImage> image(RasterImage::Create(kW, kH));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      image->SetPixel(
          x,
          y,
          0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF));
  return image;
}

// kFrames stacked frames, each its own colour with a darker ring.
std::unique_ptr<RasterImage> MakeKnobStrip()
{
  std::unique_ptr<RasterImage> image(RasterImage::Create(kKnobSize, kKnobSize * kFrames));
  for (int f = 0; f < kFrames; ++f)
    for (int y = 0; y < kKnobSize; ++y)
      for (int x = 0; x < kKnobSize; ++x)
      {
        const int dx = x - kKnobSize / 2, dy = y - kKnobSize / 2;
        const bool ring = dx * dx + dy * dy > 24 * 24;
        const uint32_t c = uint32_t(f * 16) << 16 | uint32_t(255 - f * 12) << 8 | (ring ? 0x20u : 0xC0u);
        image->SetPixel(x, f * kKnobSize + y, 0xFF000000u | c);
      }
  return image;
}

class EditorEffect : public FixtureEffect
{
public:
  EditorEffect(RasterImage* background, RasterImage* strip)
  {
    graphics = new IGraphicsWin(this, kW, kH);
    graphics->AttachControl(new IBitmapControl(this, 0, 0, -1, IBitmap(background, kW, kH), IChannelBlend::kBlendCopy));
    graphics->AttachControl(new IKnobMultiControl(
        this, kKnobX, kKnobY, kKnobParam, IBitmap(strip, kKnobSize, kKnobSize * kFrames, kFrames)));
    AttachGraphics(graphics);
  }
  IGraphicsWin* graphics;
};

using fakehost::Edit;

class WindowWin32Test : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    background = MakeBackground().release();
    strip = MakeKnobStrip().release();
  }
  static void TearDownTestSuite()
  {
    delete background;
    delete strip;
  }

  void SetUp() override
  {
    parent = MakeHostWindow(0, 0, 1200, 600);
    ASSERT_NE(parent, nullptr) << "no window: the test needs a display (xvfb-run)";
    Pump(50);

    plug = new EditorEffect(background, strip);
    ASSERT_EQ(plug->initialize(&app), kResultOk);
    ASSERT_EQ(plug->setComponentHandler(&handler), kResultOk);
    view = plug->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(&frame), kResultTrue);
  }

  void TearDown() override
  {
    if (view)
    {
      view->removed();
      view->release();
    }
    if (plug)
    {
      plug->setComponentHandler(nullptr);
      plug->terminate();
      plug->release();
    }
    if (parent) DestroyWindow(parent);
    Pump(20);
  }

  bool SetScale(double scale)
  {
    IPlugViewContentScaleSupport* scaling = nullptr;
    if (view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) != kResultOk)
      return false;
    const bool ok = scaling->setContentScaleFactor(float(scale)) == kResultTrue;
    scaling->release();
    return ok;
  }

  HWND Attach()
  {
    if (view->attached(parent, "HWND") != kResultOk) return nullptr;
    return static_cast<HWND>(plug->graphics->GetWindow());
  }

  // Runs the message loop until every control has been painted.
  bool Settle()
  {
    const bool clean = PumpUntil(
        [&] {
          IRECT r;
          return !plug->graphics->IsDirty(&r);
        },
        2000);
    Pump(30);
    return clean;
  }

  // Pixels of the window that differ from the back buffer (alpha ignored).
  int DifferingPixels(HWND child, bool printWindow)
  {
    const RasterImage* back = plug->graphics->GetBackBuffer();
    if (!back || back->getWidth() != plug->graphics->DeviceWidth() ||
        back->getHeight() != plug->graphics->DeviceHeight())
      return -1;
    return ::DifferingPixels(child, *back, printWindow);
  }

  // Client coordinates of the device pixel that reaches the editor at (x, y).
  LPARAM At(int x, int y) const
  {
    const double s = plug->graphics->Scale();
    const int c = int(std::ceil((x + 2) * s)), r = int(std::ceil((y + 2) * s));
    return MAKELPARAM(c, r);
  }

  static RasterImage* background;
  static RasterImage* strip;
  HWND parent = nullptr;
  fakehost::HostApp app;
  fakehost::ComponentHandler handler;
  TestFrame frame;
  EditorEffect* plug = nullptr;
  IPlugView* view = nullptr;
};

RasterImage* WindowWin32Test::background = nullptr;
RasterImage* WindowWin32Test::strip = nullptr;

// begin-edit, at least `minPerforms` perform-edits whose values rise, end-edit;
// all for the knob's parameter.
void ExpectRisingGesture(const std::vector<Edit>& edits, size_t minPerforms)
{
  ASSERT_GE(edits.size(), minPerforms + 2);
  EXPECT_EQ(edits.front().kind, 'b');
  EXPECT_EQ(edits.back().kind, 'e');
  double last = -1.0;
  for (size_t i = 0; i < edits.size(); ++i)
  {
    EXPECT_EQ(edits[i].id, kKnobParam) << i;
    if (i == 0 || i + 1 == edits.size()) continue;
    EXPECT_EQ(edits[i].kind, 'p') << i;
    EXPECT_GT(edits[i].value, last) << i;
    last = edits[i].value;
  }
}

}  // namespace

TEST_F(WindowWin32Test, AttachedAsHwndAtEachScaleShowsTheBackBufferAndTakesADrag)
{
  struct Case
  {
    double scale;
    int width, height;
  } cases[] = {{1.0, 554, 228}, {1.5, 831, 342}, {2.0, 1108, 456}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(view->attached(parent, "X11EmbedWindowID"), kResultFalse);
    ASSERT_TRUE(SetScale(c.scale));
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, c.width);
    EXPECT_EQ(size.bottom - size.top, c.height);

    const HWND child = Attach();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_CHILD);
    RECT client;
    ASSERT_TRUE(GetClientRect(child, &client));
    EXPECT_EQ(client.right, c.width);
    EXPECT_EQ(client.bottom, c.height);

    // Opening paints everything; what the screen shows is the back buffer.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DifferingPixels(child, false), 0) << "BitBlt";
    EXPECT_EQ(DifferingPixels(child, true), 0) << "PrintWindow";

    // A drag upwards on the knob, in steps of 4 editor pixels.
    handler.edits.clear();
    const int x = kKnobX + kKnobSize / 2, y = kKnobY + kKnobSize / 2;
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    ASSERT_TRUE(PumpUntil([&] { return !handler.edits.empty(); }, 10000));
    EXPECT_EQ(GetCapture(), child) << "the gesture holds the mouse";
    for (int step = 1; step <= 6; ++step) PostMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, At(x, y - 4 * step));
    PostMessageW(child, WM_LBUTTONUP, 0, At(x, y - 24));
    ASSERT_TRUE(PumpUntil([&] { return handler.edits.back().kind == 'e'; }, 10000));
    ExpectRisingGesture(handler.edits, 6);
    EXPECT_EQ(GetCapture(), nullptr) << "the release ends the capture";

    // The knob's new frame reaches the screen with the next ticks.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DifferingPixels(child, false), 0) << "after the drag";

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(IsWindow(child)) << "removed() destroys the window";
    EXPECT_EQ(plug->graphics->GetWindow(), nullptr);
  }
}

TEST_F(WindowWin32Test, RealInputKeepsTheGestureOutsideTheWindow)
{
  // The host's window away from the screen's edge, so the pointer can leave
  // the editor upwards.
  SetWindowPos(parent, nullptr, 40, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const HWND child = Attach();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(Settle());
  POINT origin = {0, 0};
  ClientToScreen(child, &origin);
  ASSERT_GE(origin.y, 150);
  auto send = [&](int x, int y, DWORD buttons) {
    // Absolute positions run from 0 to 65535 across the primary screen.
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG(((origin.x + x + 2) * 65536L + sw / 2) / sw);
    in.mi.dy = LONG(((origin.y + y + 2) * 65536L + sh / 2) / sh);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &in, sizeof(in));
    Pump(30);
  };
  // From the knob's top row up by 80 pixels, the last 60 of them above the
  // editor: with the knob's gearing of 4 over its 64 rows that is 80 / 256.
  handler.edits.clear();
  const int x = kKnobX + kKnobSize / 2, y = kKnobY;
  send(x, y, 0);
  send(x, y, MOUSEEVENTF_LEFTDOWN);
  EXPECT_EQ(GetCapture(), child);
  for (int step = 1; step <= 8; ++step) send(x, y - 10 * step, 0);
  POINT pointer;
  GetCursorPos(&pointer);
  EXPECT_LT(pointer.y, origin.y) << "the pointer left the editor";
  send(x, y - 80, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !handler.edits.empty() && handler.edits.back().kind == 'e'; }, 10000));
  ExpectRisingGesture(handler.edits, 8);
  EXPECT_NEAR(handler.edits[handler.edits.size() - 2].value, 0.5 + 80.0 / (4 * kKnobSize), 1e-9)
      << "every move reached the knob, also those outside the window";
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowWin32Test, WheelDoubleClickAndRightClick)
{
  const HWND child = Attach();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(Settle());
  const int x = kKnobX + kKnobSize / 2, y = kKnobY + kKnobSize / 2;
  POINT screen = {GET_X_LPARAM(At(x, y)), GET_Y_LPARAM(At(x, y))};
  ClientToScreen(child, &screen);
  const LPARAM screenAt = MAKELPARAM(screen.x, screen.y);

  // One notch, then one in two halves: two steps of 0.01, no gesture.
  handler.edits.clear();
  PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), screenAt);
  PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), screenAt);
  PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), screenAt);
  Pump(100);
  ASSERT_EQ(handler.edits.size(), 2u);
  EXPECT_EQ(handler.edits[0].kind, 'p');
  EXPECT_NEAR(handler.edits[0].value, 0.51, 1e-9);
  EXPECT_NEAR(handler.edits[1].value, 0.52, 1e-9);

  // Two quick presses: the second is a double click, which resets the knob.
  handler.edits.clear();
  for (int i = 0; i < 2; ++i)
  {
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    PostMessageW(child, WM_LBUTTONUP, 0, At(x, y));
  }
  Pump(100);
  ASSERT_FALSE(handler.edits.empty());
  bool reset = false;
  for (const Edit& e : handler.edits) reset |= e.kind == 'p' && std::fabs(e.value - 0.5) < 1e-9;
  EXPECT_TRUE(reset) << "the double click set the default value";
  EXPECT_EQ(GetCapture(), nullptr);

  // A right click asks the host for the parameter's menu and edits nothing.
  handler.edits.clear();
  PostMessageW(child, WM_RBUTTONDOWN, MK_RBUTTON, At(x, y));
  PostMessageW(child, WM_RBUTTONUP, 0, At(x, y));
  Pump(100);
  EXPECT_EQ(handler.menu.popups, 1);
  EXPECT_EQ(handler.menuParam, kKnobParam);
  for (const Edit& e : handler.edits) EXPECT_NE(e.kind, 'b');
}

TEST_F(WindowWin32Test, ANewScaleWhileOpenResizesTheWindow)
{
  const HWND child = Attach();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(SetScale(2.0));
  ASSERT_EQ(frame.resizeRequests.size(), 1u);
  EXPECT_EQ(frame.resizeRequests[0].right, 1108);
  EXPECT_EQ(frame.resizeRequests[0].bottom, 456);
  RECT client;
  ASSERT_TRUE(GetClientRect(child, &client));
  EXPECT_EQ(client.right, 1108);
  EXPECT_EQ(client.bottom, 456);
  // The whole window is painted again at the new size.
  Pump(200);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DifferingPixels(child, false), 0);
}

TEST_F(WindowWin32Test, ALostCaptureEndsTheGestureAndKeysGoToTheHost)
{
  const HWND child = Attach();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(Settle());
  const int x = kKnobX + kKnobSize / 2, y = kKnobY + kKnobSize / 2;
  handler.edits.clear();
  PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
  PostMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, At(x, y - 8));
  Pump(50);
  ASSERT_EQ(GetCapture(), child);
  // Another window takes the mouse mid-gesture (a host dialog, say): the
  // host still gets its end-edit, and nothing stays captured.
  SetCapture(parent);
  Pump(50);
  ExpectRisingGesture(handler.edits, 1);
  EXPECT_EQ(plug->graphics->GetCapturedIdx(), -1);
  ReleaseCapture();
  PostMessageW(child, WM_LBUTTONUP, 0, At(x, y - 8));
  Pump(50);
  EXPECT_EQ(std::count_if(handler.edits.begin(), handler.edits.end(), [](const Edit& e) { return e.kind == 'b'; }), 1);

  // No control takes keys: they reach the host's window.
  HostWindowKeys().clear();
  PostMessageW(child, WM_KEYDOWN, 'Q', 0);
  PostMessageW(child, WM_KEYDOWN, VK_SPACE, 0);
  Pump(50);
  EXPECT_EQ(HostWindowKeys(), (std::vector<WPARAM>{'Q', VK_SPACE}));
}

TEST_F(WindowWin32Test, ReleasingTheViewWithoutRemovedDestroysTheWindow)
{
  const HWND child = Attach();
  ASSERT_NE(child, nullptr);
  Pump(50);
  view->release();
  view = nullptr;
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(plug->graphics->GetWindow(), nullptr);

  // A host that destroys its window first: removed() afterwards is safe,
  // and the editor opens again in a new parent.
  view = plug->createView("editor");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(Attach(), nullptr);
  DestroyWindow(parent);
  parent = nullptr;
  Pump(20);
  EXPECT_EQ(view->removed(), kResultOk);
  parent = MakeHostWindow(0, 0, 800, 400);
  const HWND again = Attach();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(IsWindow(again));
  EXPECT_TRUE(Settle());
}
