#include "framework/graphics/x11/X11ErrorTrap.h"

#include <mutex>

namespace X11ErrorTrap {
namespace {

using Handler = int (*)(Display*, XErrorEvent*);

struct Slot
{
  Display* display = nullptr;
  int lastError = 0;
};

// One slot per open editor window; far more than any session opens at once.
constexpr int kMaxDisplays = 128;

std::mutex sLock;
Slot sSlots[kMaxDisplays];
int sAttached = 0;
Handler sPrevious = nullptr;
bool sInstalled = false;

int OnXError(Display* display, XErrorEvent* event)
{
  Handler previous = nullptr;
  {
    std::lock_guard<std::mutex> hold(sLock);
    for (Slot& s : sSlots)
    {
      if (s.display == display)
      {
        s.lastError = event ? event->error_code : 0;
        return 0;
      }
    }
    previous = sPrevious;
  }
  // Not one of ours: the host's own connection keeps its own handling.
  return previous ? previous(display, event) : 0;
}

}  // namespace

bool Attach(Display* display)
{
  if (!display) return false;
  std::lock_guard<std::mutex> hold(sLock);
  Slot* free = nullptr;
  for (Slot& s : sSlots)
  {
    if (s.display == display) return true;
    if (!s.display && !free) free = &s;
  }
  if (!free) return false;
  free->display = display;
  free->lastError = 0;
  if (sAttached++ == 0 && !sInstalled)
  {
    sPrevious = XSetErrorHandler(OnXError);
    // The handler we replaced may already have been ours (left installed
    // because someone chained after it); never chain to ourselves.
    if (sPrevious == OnXError) sPrevious = nullptr;
    sInstalled = true;
  }
  return true;
}

void Detach(Display* display)
{
  if (!display) return;
  std::lock_guard<std::mutex> hold(sLock);
  for (Slot& s : sSlots)
  {
    if (s.display != display) continue;
    s.display = nullptr;
    s.lastError = 0;
    if (--sAttached == 0 && sInstalled)
    {
      Handler current = XSetErrorHandler(sPrevious);
      if (current != OnXError)
      {
        // Someone installed a handler after ours (and may chain to it): keep
        // theirs in place, ours stays as its predecessor.
        XSetErrorHandler(current);
      }
      else
      {
        sInstalled = false;
        sPrevious = nullptr;
      }
    }
    return;
  }
}

int TakeLastError(Display* display)
{
  std::lock_guard<std::mutex> hold(sLock);
  for (Slot& s : sSlots)
  {
    if (s.display == display)
    {
      const int e = s.lastError;
      s.lastError = 0;
      return e;
    }
  }
  return 0;
}

}  // namespace X11ErrorTrap
