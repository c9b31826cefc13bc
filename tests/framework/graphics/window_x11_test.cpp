// The Linux editor window against a real X server (run under xvfb-run): a
// graphics object with two probe controls, opened in a parent window of the
// test's own connection, driven by real X events through XTest and served by
// a poll() run loop through the VST 3 run-loop bridge.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The framework first: Xlib's macros (Bool, None, ...) would clash with it.
#include "framework/graphics/IControl.h"
#include "framework/graphics/x11/IGraphicsLinux.h"
#include "framework/raster/RasterImage.h"
#include "framework/vst3/linux/RunLoopBridge.h"
#include "tests/framework/FakeAdapter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "PollRunLoop.h"
#include "framework/graphics/x11/X11EditorWindow.h"

namespace {

constexpr int kW = 554, kH = 228;
constexpr uint32_t kBackColour = 0xFF203040u;
constexpr uint32_t kKnobOff = 0xFF00A000u, kKnobOn = 0xFFE0C000u;
const IRECT kKnobRect(100, 50, 200, 150);

struct ProbeEvent
{
  std::string what;
  int x = 0, y = 0;
  IMouseMod mod;
  int extra = 0;  // wheel delta or key code
};

// Paints its rectangle in one of two colours by value and records every
// event the core hands it.
class ProbeControl : public IControl
{
public:
  ProbeControl(IEffectBase* plug, const IRECT& r, int param, uint32_t off, uint32_t on, std::vector<ProbeEvent>* log)
    : IControl(plug, r, param),
      mOff(off),
      mOn(on),
      mLog(log)
  {}

  bool Draw(IGraphics* g) override
  {
    RasterImage* back = g->GetBackBuffer();
    const IRECT r = mDrawArea.Intersect(g->GetClipRect());
    const uint32_t c = GetValue() >= 0.5 ? mOn : mOff;
    for (int y = r.T; y < r.B && y < back->getHeight(); ++y)
      for (int x = r.L; x < r.R && x < back->getWidth(); ++x) back->SetPixel(x, y, c);
    return true;
  }
  void OnMouseDown(int x, int y, IMouseMod* m) override { Log("down", x, y, m); }
  void OnMouseUp(int x, int y, IMouseMod* m) override { Log("up", x, y, m); }
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* m) override { Log("drag", x, y, m, dX * 1000 + dY); }
  void OnMouseDblClick(int x, int y, IMouseMod* m) override { Log("dbl", x, y, m); }
  void OnMouseWheel(int x, int y, IMouseMod* m, int d) override { Log("wheel", x, y, m, d); }
  bool OnKeyDown(int x, int y, int key) override
  {
    Log("key", x, y, nullptr, key);
    return true;
  }

  std::function<void()> afterEvent;

private:
  void Log(const char* what, int x, int y, IMouseMod* m, int extra = 0)
  {
    mLog->push_back(ProbeEvent{what, x, y, m ? *m : IMouseMod(), extra});
    if (afterEvent) afterEvent();
  }
  uint32_t mOff, mOn;
  std::vector<ProbeEvent>* mLog;
};

class WindowPlug : public FakeAdapter
{
public:
  WindowPlug() : FakeAdapter(1) { GetParam(0)->InitDouble("Knob", 0.0, 0.0, 1.0, 0.01, "", "", 1.0); }
  void PopupHostContextMenuForParam(int paramIdx, int x, int y) override
  {
    menus.push_back(ProbeEvent{"menu", x, y, IMouseMod(), paramIdx});
  }
  std::vector<ProbeEvent> menus;
};

int sHostErrors = 0;
int CountHostError(Display*, XErrorEvent*)
{
  ++sHostErrors;
  return 0;
}

class WindowX11Test : public ::testing::Test
{
protected:
  void SetUp() override
  {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: run under xvfb-run";
    const int screen = DefaultScreen(display);
    parent = XCreateSimpleWindow(display,
                                 RootWindow(display, screen),
                                 0,
                                 0,
                                 kW,
                                 kH,
                                 0,
                                 BlackPixel(display, screen),
                                 BlackPixel(display, screen));
    XMapWindow(display, parent);
    XSync(display, False);

    graphics = new IGraphicsLinux(&plug, kW, kH, 0);
    background = new ProbeControl(&plug, IRECT(0, 0, kW, kH), -1, kBackColour, kBackColour, &backLog);
    knob = new ProbeControl(&plug, kKnobRect, 0, kKnobOff, kKnobOn, &knobLog);
    graphics->AttachControl(background);
    graphics->AttachControl(knob);
    plug.AttachGraphics(graphics);  // the plug-in owns it from here
  }

  void TearDown() override
  {
    if (graphics) graphics->CloseWindow();
    if (bridge) bridge->Release();
    if (display)
    {
      XDestroyWindow(display, parent);
      XCloseDisplay(display);
    }
  }

  bool Open()
  {
    graphics->SetHostRunLoop(bridge);
    if (!graphics->OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)))) return false;
    XSync(display, False);
    return true;
  }

  Window Child() const
  {
    Window root, par, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(display, parent, &root, &par, &children, &n);
    const Window c = n ? children[n - 1] : 0;
    if (children) XFree(children);
    return c;
  }

  // Runs the loop until every control has been painted (at most ten
  // seconds, a limit for a machine far too slow).
  bool Settle()
  {
    const bool clean = loop.RunUntil(
        [&] {
          IRECT r;
          return !graphics->IsDirty(&r);
        },
        10000);
    loop.RunFor(20);
    return clean;
  }

  void MapAndSettle()
  {
    XMapWindow(display, Child());
    XSync(display, False);
    EXPECT_TRUE(Settle());
  }

  uint32_t PixelAt(int x, int y)
  {
    XImage* img = XGetImage(display, Child(), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    const uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(img);
    return p;
  }

  // Real input through the server, then the run loop until the control saw
  // `count` events (or a second passed).
  void Move(int c, int r)
  {
    XTestFakeMotionEvent(display, DefaultScreen(display), c, r, CurrentTime);
    XSync(display, False);
  }
  void Button(unsigned int b, bool press)
  {
    XTestFakeButtonEvent(display, b, press ? True : False, CurrentTime);
    XSync(display, False);
  }
  void Key(KeySym sym, bool press)
  {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), press ? True : False, CurrentTime);
    XSync(display, False);
  }
  void Click(unsigned int b)
  {
    Button(b, true);
    Button(b, false);
  }
  bool WaitFor(size_t count, const std::vector<ProbeEvent>& log) const
  {
    // A limit for a machine far too slow, not a measure of the wait.
    return const_cast<PollRunLoop&>(loop).RunUntil([&] { return log.size() >= count; }, 10000);
  }

  Display* display = nullptr;
  Window parent = 0;
  PollRunLoop loop;
  RunLoopBridge* bridge = RunLoopBridge::Make(&loop);
  WindowPlug plug;
  IGraphicsLinux* graphics = nullptr;
  ProbeControl* background = nullptr;
  ProbeControl* knob = nullptr;
  std::vector<ProbeEvent> backLog, knobLog;
};

bool SameMod(const IMouseMod& a, const IMouseMod& b)
{
  return a.L == b.L && a.R == b.R && a.S == b.S && a.C == b.C && a.A == b.A;
}

}  // namespace

TEST_F(WindowX11Test, OpenCreatesAnUnmappedEmbeddableChildAndRegistersWithTheRunLoop)
{
  EXPECT_EQ(graphics->GetWindow(), nullptr);  // constructing opened nothing
  EXPECT_EQ(graphics->GetBackBuffer(), nullptr) << "no drawing surface before the window";
  EXPECT_STRNE(graphics->GetGUIAPI(), "");
  ASSERT_TRUE(Open());
  ASSERT_NE(graphics->GetBackBuffer(), nullptr) << "made when the window opens";
  EXPECT_EQ(graphics->GetBackBuffer()->getWidth(), kW);
  const Window child = Child();
  ASSERT_NE(child, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(graphics->GetWindow()), child);
  EXPECT_TRUE(graphics->WindowIsOpen());

  XWindowAttributes attr;
  ASSERT_TRUE(XGetWindowAttributes(display, child, &attr));
  EXPECT_EQ(attr.width, kW);
  EXPECT_EQ(attr.height, kH);
  EXPECT_EQ(attr.map_state, IsUnmapped) << "the host maps the window, not the plug-in";

  const Atom info = XInternAtom(display, "_XEMBED_INFO", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, child, info, 0, 2, False, AnyPropertyType, &type, &format, &n, &after, &data),
            Success);
  ASSERT_NE(data, nullptr) << "_XEMBED_INFO missing";
  EXPECT_EQ(type, info);
  EXPECT_EQ(format, 32);
  ASSERT_EQ(n, 2u);
  const long* words = reinterpret_cast<const long*>(data);
  EXPECT_EQ(words[0], 0);  // version
  EXPECT_EQ(words[1], 1);  // XEMBED_MAPPED: the embedder is to map it (the window itself is unmapped)
  XFree(data);

  EXPECT_EQ(loop.TimerCount(), 1);
  EXPECT_EQ(loop.TimerIntervalMs(0), 40u);  // 25 ticks per second
  EXPECT_EQ(loop.HandlerCount(), 1);

  graphics->CloseWindow();
  XSync(display, False);
  EXPECT_EQ(Child(), 0u);
  EXPECT_EQ(graphics->GetWindow(), nullptr);
  EXPECT_EQ(loop.TimerCount(), 0);
  EXPECT_EQ(loop.HandlerCount(), 0);
  EXPECT_EQ(loop.RefsHeld(), 0) << "every reference on the run loop was given back";
  EXPECT_EQ(graphics->GetBackBuffer(), nullptr) << "freed when the window closes";
}

TEST_F(WindowX11Test, OpenFailsCleanlyWithoutRunLoopOrParent)
{
  // No run loop handed over.
  EXPECT_EQ(graphics->OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))), nullptr);
  EXPECT_EQ(Child(), 0u);
  // A parent that does not exist.
  graphics->SetHostRunLoop(bridge);
  EXPECT_EQ(graphics->OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(0x7FFFFF0u))), nullptr);
  EXPECT_EQ(loop.TimerCount(), 0);
  EXPECT_EQ(loop.HandlerCount(), 0);
  EXPECT_EQ(loop.RefsHeld(), 0);
  EXPECT_EQ(graphics->GetBackBuffer(), nullptr) << "a failed open keeps no drawing surface";
  // No parent at all.
  graphics->SetHostRunLoop(bridge);
  EXPECT_EQ(graphics->OpenWindow(nullptr), nullptr);
  EXPECT_FALSE(graphics->WindowIsOpen());
}

TEST_F(WindowX11Test, MappingPaintsEverythingAndTheTimerRepaintsChanges)
{
  ASSERT_TRUE(Open());
  MapAndSettle();
  EXPECT_EQ(PixelAt(0, 0), kBackColour & 0xFFFFFFu);
  EXPECT_EQ(PixelAt(kW - 1, kH - 1), kBackColour & 0xFFFFFFu);
  EXPECT_EQ(PixelAt(kKnobRect.L, kKnobRect.T), kKnobOff & 0xFFFFFFu);
  EXPECT_EQ(PixelAt(kKnobRect.R - 1, kKnobRect.B - 1), kKnobOff & 0xFFFFFFu);
  EXPECT_EQ(PixelAt(kKnobRect.R, kKnobRect.B), kBackColour & 0xFFFFFFu);

  // A host change only marks the control dirty; the next ticks show it.
  graphics->SetParameterFromPlug(0, 1.0, true);
  EXPECT_TRUE(knob->IsDirty());
  EXPECT_TRUE(Settle());
  EXPECT_EQ(PixelAt(kKnobRect.L, kKnobRect.T), kKnobOn & 0xFFFFFFu);
  EXPECT_EQ(PixelAt(kKnobRect.R - 1, kKnobRect.B - 1), kKnobOn & 0xFFFFFFu);
  EXPECT_EQ(PixelAt(kKnobRect.R, kKnobRect.B), kBackColour & 0xFFFFFFu);
}

TEST_F(WindowX11Test, AnExposeElsewhereDoesNotSwallowAPendingChange)
{
  ASSERT_TRUE(Open());
  MapAndSettle();
  // The knob changes (dirty once, no repaint-again) between a tick and the
  // paint of some other area: a drawing pass cleans every control, so the
  // paint must include it or the change would never show.
  knob->SetValue(1.0);
  knob->SetDirty(false);
  XEvent expose{};
  expose.xexpose.type = Expose;
  expose.xexpose.display = graphics->GetX11Window()->GetDisplay();
  expose.xexpose.window = graphics->GetX11Window()->GetWindowID();
  expose.xexpose.x = 0;
  expose.xexpose.y = 0;
  expose.xexpose.width = 5;
  expose.xexpose.height = 5;
  expose.xexpose.count = 0;
  graphics->GetX11Window()->HandleEvent(expose);
  EXPECT_FALSE(knob->IsDirty());
  XSync(display, False);
  EXPECT_EQ(PixelAt(kKnobRect.L + 1, kKnobRect.T + 1), kKnobOn & 0xFFFFFFu);
}

TEST_F(WindowX11Test, PointerEventsArriveInEditorCoordinatesWithModifiers)
{
  ASSERT_TRUE(Open());
  MapAndSettle();

  // Press, drag, release with the left button: view pixel (c, r) is editor (c - 2, r - 2).
  Move(150, 100);
  Button(1, true);
  ASSERT_TRUE(WaitFor(1, knobLog));
  Move(150, 90);
  ASSERT_TRUE(WaitFor(2, knobLog));
  Button(1, false);
  ASSERT_TRUE(WaitFor(3, knobLog));
  ASSERT_EQ(knobLog.size(), 3u);
  EXPECT_EQ(knobLog[0].what, "down");
  EXPECT_EQ(knobLog[0].x, 148);
  EXPECT_EQ(knobLog[0].y, 98);
  EXPECT_TRUE(SameMod(knobLog[0].mod, IMouseMod(true, false)));
  EXPECT_EQ(knobLog[1].what, "drag");
  EXPECT_EQ(knobLog[1].y, 88);
  EXPECT_EQ(knobLog[1].extra, -10);  // dX 0, dY -10
  EXPECT_EQ(knobLog[2].what, "up");
  // The core told the plug-in: begin and end of the gesture on parameter 0.
  EXPECT_EQ(plug.CountCalls("Begin"), 1);
  EXPECT_EQ(plug.CountCalls("End"), 1);

  // The position rule at the knob's edge: view (101, 51) is editor (99, 49), outside.
  knobLog.clear();
  backLog.clear();
  loop.RunFor(450);  // no double click with the release above
  Move(101, 51);
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(WaitFor(2, backLog));
  EXPECT_TRUE(knobLog.empty());
  EXPECT_EQ(backLog[0].x, 99);
  EXPECT_EQ(backLog[0].y, 49);
}

TEST_F(WindowX11Test, ButtonAndModifierTable)
{
  ASSERT_TRUE(Open());
  MapAndSettle();

  struct Case
  {
    const char* name;
    KeySym modifierKey;  // NoSymbol for none
    unsigned int button;
    const char* expectedKnobEvent;  // nullptr: the knob sees nothing
    IMouseMod expectedMod;
    int expectedWheel;
    bool expectMenu;
  };
  const Case cases[] = {
      {"left", NoSymbol, 1, "down", IMouseMod(true, false), 0, false},
      {"shift+left", XK_Shift_L, 1, "down", IMouseMod(true, false, true, false, false), 0, false},
      {"control+left", XK_Control_L, 1, "down", IMouseMod(true, false, false, true, false), 0, false},
      {"alt+left", XK_Alt_L, 1, "down", IMouseMod(true, false, false, false, true), 0, false},
      // Super stands in for command: command + left is a right click.
      {"super+left", XK_Super_L, 1, nullptr, IMouseMod(), 0, true},
      {"right", NoSymbol, 3, nullptr, IMouseMod(), 0, true},
      {"wheel up", NoSymbol, 4, "wheel", IMouseMod(true, false), 1, false},
      {"wheel down", NoSymbol, 5, "wheel", IMouseMod(true, false), -1, false},
      {"shift+wheel", XK_Shift_L, 4, "wheel", IMouseMod(true, false, true, false, false), 1, false},
      {"horizontal wheel", NoSymbol, 6, nullptr, IMouseMod(), 0, false},
      {"horizontal wheel", NoSymbol, 7, nullptr, IMouseMod(), 0, false},
      {"middle", NoSymbol, 2, nullptr, IMouseMod(), 0, false},
  };
  // Successive presses alternate between two points further apart than the
  // double-click distance, so none of them pairs up with the one before.
  int step = 0;
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    knobLog.clear();
    plug.menus.clear();
    const int c = (step++ % 2) ? 160 : 150, r = 100;
    Move(c, r);
    if (k.modifierKey != NoSymbol) Key(k.modifierKey, true);
    Button(k.button, true);
    if (k.expectedKnobEvent)
    {
      ASSERT_TRUE(WaitFor(1, knobLog));
      EXPECT_EQ(knobLog[0].what, k.expectedKnobEvent);
      EXPECT_EQ(knobLog[0].x, c - 2);
      EXPECT_EQ(knobLog[0].y, r - 2);
      EXPECT_TRUE(SameMod(knobLog[0].mod, k.expectedMod))
          << knobLog[0].mod.L << knobLog[0].mod.R << knobLog[0].mod.S << knobLog[0].mod.C << knobLog[0].mod.A;
      EXPECT_EQ(knobLog[0].extra, k.expectedWheel);
    }
    else
    {
      loop.RunFor(60);
    }
    if (k.expectMenu)
    {
      ASSERT_EQ(plug.menus.size(), 1u);
      EXPECT_EQ(plug.menus[0].extra, 0);  // the knob's parameter
      EXPECT_EQ(plug.menus[0].x, c - 2);
      EXPECT_EQ(plug.menus[0].y, r - 2);
    }
    else
    {
      EXPECT_TRUE(plug.menus.empty());
    }
    if (!k.expectedKnobEvent)
    {
      EXPECT_TRUE(knobLog.empty() || knobLog[0].what == "up");
    }
    Button(k.button, false);
    if (k.modifierKey != NoSymbol) Key(k.modifierKey, false);
    loop.RunFor(30);
  }
}

TEST_F(WindowX11Test, DoubleClicksAndKeys)
{
  ASSERT_TRUE(Open());
  MapAndSettle();
  Move(150, 100);

  // Two quick left clicks: down, up, then a double click instead of a down.
  Click(1);
  Click(1);
  ASSERT_TRUE(WaitFor(4, knobLog));
  ASSERT_GE(knobLog.size(), 3u);
  EXPECT_EQ(knobLog[0].what, "down");
  EXPECT_EQ(knobLog[1].what, "up");
  EXPECT_EQ(knobLog[2].what, "dbl");

  // Two quick right clicks are two context-menu requests.
  loop.RunFor(450);
  plug.menus.clear();
  Click(3);
  Click(3);
  loop.RunUntil([&] { return plug.menus.size() >= 2; }, 10000);
  EXPECT_EQ(plug.menus.size(), 2u);

  // Keys arrive at the last pointer position, with the core's codes.
  struct KeyCase
  {
    KeySym sym;
    bool shift;
    int code;  // -1: the knob sees nothing
  };
  const KeyCase keys[] = {
      {XK_space, false, 0},
      {XK_Up, false, 1},
      {XK_Right, false, 4},
      {XK_7, false, 12},
      {XK_q, false, 31},
      {XK_q, true, 31},
      {XK_Return, false, -1},
      {XK_Shift_L, false, -1},
  };
  for (const KeyCase& k : keys)
  {
    SCOPED_TRACE(XKeysymToString(k.sym));
    knobLog.clear();
    if (k.shift) Key(XK_Shift_L, true);
    Key(k.sym, true);
    Key(k.sym, false);
    if (k.shift) Key(XK_Shift_L, false);
    if (k.code >= 0)
    {
      ASSERT_TRUE(WaitFor(1, knobLog));
      EXPECT_EQ(knobLog[0].what, "key");
      EXPECT_EQ(knobLog[0].extra, k.code);
      EXPECT_EQ(knobLog[0].x, 148);
      EXPECT_EQ(knobLog[0].y, 98);
    }
    else
    {
      loop.RunFor(60);
      EXPECT_TRUE(knobLog.empty());
    }
  }
}

TEST_F(WindowX11Test, ClosingFromInsideTheEventHandlerAndWithATickPending)
{
  ASSERT_TRUE(Open());
  MapAndSettle();

  // A host that closes the editor in answer to a click: the close runs inside
  // the fd handler's callback.
  knob->afterEvent = [&] { graphics->CloseWindow(); };
  Move(150, 100);
  Button(1, true);
  ASSERT_TRUE(WaitFor(1, knobLog));
  Button(1, false);
  loop.RunFor(100);
  EXPECT_EQ(knobLog.size(), 1u) << "no event after the close";
  EXPECT_FALSE(graphics->WindowIsOpen());
  EXPECT_EQ(loop.TimerCount(), 0);
  EXPECT_EQ(loop.HandlerCount(), 0);
  EXPECT_EQ(loop.RefsHeld(), 0);
  knob->afterEvent = nullptr;

  // Reopen, make something dirty and close while its tick is due: the timer
  // must not run after the close.
  ASSERT_TRUE(Open());
  MapAndSettle();
  graphics->SetParameterFromPlug(0, 1.0, true);
  int callsAtClose = -1;
  loop.beforeTimers = [&] {
    if (callsAtClose < 0 && graphics->WindowIsOpen())
    {
      graphics->CloseWindow();
      callsAtClose = loop.TimerCalls();
    }
  };
  loop.RunFor(150);
  loop.beforeTimers = nullptr;
  EXPECT_GE(callsAtClose, 0);
  EXPECT_EQ(loop.TimerCalls(), callsAtClose);
  EXPECT_EQ(Child(), 0u);
  EXPECT_EQ(loop.RefsHeld(), 0);

  // And once more: a reopened window paints in full, with the latest value.
  ASSERT_TRUE(Open());
  MapAndSettle();
  EXPECT_EQ(PixelAt(kKnobRect.L + 1, kKnobRect.T + 1), kKnobOn & 0xFFFFFFu);
  EXPECT_EQ(PixelAt(2, 2), kBackColour & 0xFFFFFFu);
}

TEST_F(WindowX11Test, ParentDestroyedBeforeCloseDoesNotEndTheHost)
{
  XErrorHandler before = XSetErrorHandler(CountHostError);
  ASSERT_TRUE(Open());
  MapAndSettle();

  XDestroyWindow(display, parent);
  XSync(display, False);
  parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);  // for TearDown
  loop.RunFor(100);  // the editor learns its window is gone
  graphics->SetParameterFromPlug(0, 1.0, true);
  loop.RunFor(100);         // ticks on a destroyed window
  graphics->CloseWindow();  // destroys nothing any more; errors are trapped
  EXPECT_EQ(loop.TimerCount(), 0);
  EXPECT_EQ(loop.RefsHeld(), 0);

  // Errors on the host's own connection still reach the host's handler, and
  // with the last editor closed the handler is the host's again.
  sHostErrors = 0;
  XMapWindow(display, static_cast<Window>(0x7FFFFF0u));
  XSync(display, False);
  EXPECT_EQ(sHostErrors, 1);
  EXPECT_EQ(XSetErrorHandler(before), CountHostError);
}

TEST_F(WindowX11Test, HostErrorsKeepTheirHandlerWhileTheEditorIsOpen)
{
  XErrorHandler before = XSetErrorHandler(CountHostError);
  ASSERT_TRUE(Open());
  sHostErrors = 0;
  XMapWindow(display, static_cast<Window>(0x7FFFFF0u));
  XSync(display, False);
  EXPECT_EQ(sHostErrors, 1) << "an error on the host's connection went elsewhere";
  graphics->CloseWindow();
  XSetErrorHandler(before);
}
