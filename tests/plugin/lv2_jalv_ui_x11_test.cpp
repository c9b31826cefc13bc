// The LV2 UI in a real host: jalv.gtk3 on a JACK server with the dummy
// driver, under the test's X server. The editor appears inside jalv's
// window at its fixed size, a drag on the Boost knob reaches the port the
// host feeds the plug-in (heard in the plug-in's output), and closing
// jalv's window ends the UI and the host cleanly.
#include <gtest/gtest.h>
// After gtest: Xlib's None macro would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "plugin/VARNOK/VARNOKInfo.h"
#include "plugin/VARNOK/VARNOKLayout.h"
#include "tests/tools/host/HostTestAudio.h"
#include "tests/tools/host/RunProcess.h"
#include "tests/plugin/BackgroundProcess.h"

namespace {

// The first viewable leaf window of the editor's size under `w`.
Window FindEditor(Display* d, Window w)
{
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i)
  {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, children[i], &a)) continue;
    Window r = 0, p = 0, *grand = nullptr;
    unsigned m = 0;
    XQueryTree(d, children[i], &r, &p, &grand, &m);
    if (grand) XFree(grand);
    if (m == 0 && a.map_state == IsViewable && a.width == VARNOKLayout::kWidth && a.height == VARNOKLayout::kHeight)
      found = children[i];
    else
      found = FindEditor(d, children[i]);
  }
  if (children) XFree(children);
  return found;
}

void Pause(int ms)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Looks every 50 ms whether `done` holds, for at most `seconds`: a limit for
// a machine far too slow, not a measure of the wait.
template <typename Condition>
bool WaitUntil(double seconds, Condition done)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done())
  {
    if (std::chrono::steady_clock::now() >= end) return false;
    Pause(50);
  }
  return true;
}

}  // namespace

TEST(JalvUI, TheEditorAppearsADragMovesTheHostsPortAndClosingIsClean)
{
  ScratchDir dir;
  const std::string server = "varnok-lv2-" + std::to_string(getpid());
  const std::vector<std::string> env = {"JACK_DEFAULT_SERVER=" + server,
                                        "LV2_PATH=" VARNOK_LV2_BUNDLE_PARENT ":/usr/lib/lv2"};
  BackgroundProcess jack({"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "512"},
                         env,
                         dir.File("jack.out"),
                         dir.File("jack.err"));
  ASSERT_TRUE(jack.Started());
  ASSERT_EQ(RunProcess({"/usr/bin/env", "JACK_DEFAULT_SERVER=" + server, "jack_wait", "-w", "-t", "60"}).exitCode, 0)
      << jack.Err();

  // Line-buffered: its output is a file.
  BackgroundProcess jalv(
      {"stdbuf", "-oL", "jalv.gtk3", kVARNOKLV2URI}, env, dir.File("jalv.out"), dir.File("jalv.err"));
  ASSERT_TRUE(jalv.Started());
  // It prints the control values once the plug-in runs.
  ASSERT_TRUE(jalv.WaitForOutput("bypass = ", 60.0)) << jalv.Out() << jalv.Err();

  Display* d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  // GTK creates and destroys windows of its own while the tree is walked: a
  // window gone between XQueryTree and the next call is skipped, not an exit
  // of the test through Xlib's default error handler.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window editor = 0;
  ASSERT_TRUE(WaitUntil(60.0, [&] { return (editor = FindEditor(d, DefaultRootWindow(d))) != 0; }))
      << "no editor window under jalv's window\n"
      << jalv.Err();

  // A click track into the plug-in: what the host sends its ports is heard.
  BackgroundProcess metro({"jack_metro", "-n", "metro", "-b", "300", "-f", "100", "-A", "0.5", "-D", "50"},
                          env,
                          dir.File("metro.out"),
                          dir.File("metro.err"));
  // Its port exists once the client has registered.
  ASSERT_TRUE(WaitUntil(60.0, [&] {
    return RunProcess({"/usr/bin/env", env[0], "jack_lsp"}).out.find("metro:300_bpm") != std::string::npos;
  })) << metro.Err();
  for (const char* in : {"VARNOK:in_l", "VARNOK:in_r"})
    ASSERT_EQ(RunProcess({"/usr/bin/env", env[0], "jack_connect", "metro:300_bpm", in}).exitCode, 0) << metro.Err();
  auto outputRMS = [&](const std::string& name) {
    const ProcessResult r =
        RunProcess({"/usr/bin/env", env[0], "jack_rec", "-f", dir.File(name), "-d", "1", "-b", "32", "VARNOK:out_l"});
    EXPECT_EQ(r.exitCode, 0) << r.err << "\njackd: " << jack.Err() << "\njalv: " << jalv.Err();
    const vst3host::AudioData a = ReadAudio(dir.File(name));
    double sum = 0.0;
    for (double x : a.channels.empty() ? std::vector<double>() : a.channels[0]) sum += x * x;
    return a.NumFrames() > 0 ? std::sqrt(sum / double(a.NumFrames())) : 0.0;
  };
  const double before = outputRMS("before.wav");
  ASSERT_GT(before, 0.0);

  // Drag up from the middle of the Boost knob.
  const VARNOKLayout::Strip& knob = VARNOKLayout::kBoostKnob;
  XImage* shown = XGetImage(d, editor, knob.x, knob.y, 140, 150, AllPlanes, ZPixmap);
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(d, editor, DefaultRootWindow(d), knob.x + 70, knob.y + 75, &rx, &ry, &child);
  XTestFakeMotionEvent(d, -1, rx, ry, 0);
  XSync(d, False);
  Pause(100);
  XTestFakeButtonEvent(d, 1, True, 0);
  XSync(d, False);
  Pause(100);
  for (int k = 1; k <= 30; ++k, Pause(30))
  {
    XTestFakeMotionEvent(d, -1, rx, ry - 6 * k, 0);
    XSync(d, False);
  }
  XTestFakeButtonEvent(d, 1, False, 0);
  XSync(d, False);

  // The knob shows its new frame (once the UI has drawn it), and the plug-in
  // got the new value from the host: more boost, more low end.
  ASSERT_TRUE(shown);
  int changed = 0;
  WaitUntil(30.0, [&] {
    XImage* moved = XGetImage(d, editor, knob.x, knob.y, 140, 150, AllPlanes, ZPixmap);
    if (!moved) return false;
    changed = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 140; ++x) changed += XGetPixel(shown, x, y) != XGetPixel(moved, x, y);
    XDestroyImage(moved);
    return changed > 100;
  });
  XDestroyImage(shown);
  EXPECT_GT(changed, 100);
  const double after = outputRMS("after.wav");
  EXPECT_GT(after, before * 1.05) << "before " << before << ", after " << after;

  // Closing jalv's window (as a window manager does) ends the UI and the
  // host without an error.
  Window top = editor, root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  while (XQueryTree(d, top, &root, &parent, &children, &n) && parent != root)
  {
    if (children) XFree(children);
    top = parent;
  }
  if (children) XFree(children);
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = top;
  close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, top, False, NoEventMask, &close);
  XSync(d, False);
  EXPECT_EQ(jalv.Wait(60.0), 0) << jalv.Err();
  EXPECT_EQ(jalv.Err().find("rror"), std::string::npos) << jalv.Err();
  XCloseDisplay(d);
}
