#pragma once
// A real left-button drag straight up on an X server through XTest, for the
// editor tests whose host serves the window in between: press at root
// position (rx, ry), `steps` moves of `stepPixels` each, release; serve(ms)
// runs the host's loop for that long after each step (50 ms after the
// press, 20 after each move, settleMs after the release).
#include <cmath>

// After the framework: Xlib's macros (None, Bool) would clash with it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

template <class Serve>
void XTestDragUp(Display* display, int rx, int ry, int steps, double stepPixels, int settleMs, Serve serve)
{
  XTestFakeMotionEvent(display, -1, rx, ry, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XSync(display, False);
  serve(50);
  for (int k = 1; k <= steps; ++k)
  {
    XTestFakeMotionEvent(display, -1, rx, ry - int(std::lround(stepPixels * k)), 0);
    XSync(display, False);
    serve(20);
  }
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
  serve(settleMs);
}
