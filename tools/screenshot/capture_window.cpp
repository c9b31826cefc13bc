// Writes what a top-level window of the current display shows to a PNG
// file, waiting for the window to appear (used to picture the editor inside
// another program, such as an LV2 host).
//   varnok_capture_window TITLE OUT.png [SECONDS]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "WritePNG.h"
#include "XCapture.h"

namespace {

Window FindTopLevel(Display* d, const char* title)
{
  Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i)
  {
    char* name = nullptr;
    XWindowAttributes a{};
    if (XFetchName(d, children[i], &name) && name)
    {
      if (std::strcmp(name, title) == 0 && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
        found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 3 || argc > 4)
  {
    std::fprintf(stderr, "usage: %s TITLE OUT.png [SECONDS]\n", argv[0]);
    return 2;
  }
  const double seconds = argc == 4 ? std::atof(argv[3]) : 20.0;
  Display* d = XOpenDisplay(nullptr);
  if (!d)
  {
    std::fprintf(stderr, "%s: no X display\n", argv[0]);
    return 1;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  Window w = 0;
  while (!(w = FindTopLevel(d, argv[1])) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!w)
  {
    std::fprintf(stderr, "%s: no window titled \"%s\"\n", argv[0], argv[1]);
    XCloseDisplay(d);
    return 1;
  }
  // Let the window's contents settle: its first paints follow the map.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  const auto pixels = CaptureWindow(d, w, a.width, a.height);
  XCloseDisplay(d);
  if (pixels.empty() || !WritePNG(argv[2], pixels, a.width, a.height))
  {
    std::fprintf(stderr, "%s: could not capture the window into %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
