#include <cstdint>
#include <new>

#include "framework/clap/ClapGuiPlatform.h"
#include "framework/clap/IEffectCLAP.h"
#include "framework/clap/linux/ClapTimerRunLoop.h"
#include "framework/graphics/x11/IGraphicsLinux.h"
#include "framework/graphics/x11/X11EditorWindow.h"

// Last: its macros (Bool, None) would rename the framework's names.
#include <X11/Xlib.h>

namespace ClapGuiPlatform {

const char* const kWindowApi = CLAP_WINDOW_API_X11;

bool MakeRunLoop(IEffectCLAP* owner, IHostRunLoop** loop)
{
  // X events and repaints come through the host's timers: the editor starts
  // no thread of its own.
  const clap_host_timer_support_t* timers = owner->HostTimers();
  *loop = nullptr;
  if (!timers || !timers->register_timer || !timers->unregister_timer) return false;
  *loop = new (std::nothrow) ClapTimerRunLoop(owner->Host(), timers);
  return *loop != nullptr;
}

void OnTimer(IHostRunLoop* loop, clap_id timerId)
{
  static_cast<ClapTimerRunLoop*>(loop)->OnTimer(timerId);
}

void* ParentOf(const clap_window_t* window)
{
  return reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11));
}

bool ShowWindow(IGraphics* graphics, bool visible)
{
  auto* x11Graphics = dynamic_cast<IGraphicsLinux*>(graphics);
  X11EditorWindow* x11 = x11Graphics ? x11Graphics->GetX11Window() : nullptr;
  if (!x11) return false;
  // The host embeds the window; mapping it is the plug-in's part.
  if (visible)
    XMapWindow(x11->GetDisplay(), x11->GetWindowID());
  else
    XUnmapWindow(x11->GetDisplay(), x11->GetWindowID());
  XFlush(x11->GetDisplay());
  return true;
}

}  // namespace ClapGuiPlatform
