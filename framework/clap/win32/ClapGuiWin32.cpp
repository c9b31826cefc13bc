#include <windows.h>

#include "framework/clap/ClapGuiPlatform.h"
#include "framework/graphics/IGraphics.h"

namespace ClapGuiPlatform {

const char* const kWindowApi = CLAP_WINDOW_API_WIN32;

bool MakeRunLoop(IEffectCLAP* /*owner*/, IHostRunLoop** loop)
{
  // The editor window runs its own timer on the host's message loop, on the
  // main thread.
  *loop = nullptr;
  return true;
}

void OnTimer(IHostRunLoop* /*loop*/, clap_id /*timerId*/) {}

void* ParentOf(const clap_window_t* window)
{
  return window->win32;
}

bool ShowWindow(IGraphics* graphics, bool visible)
{
  const HWND hwnd = static_cast<HWND>(graphics ? graphics->GetWindow() : nullptr);
  if (!hwnd) return false;
  ::ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
  return true;
}

}  // namespace ClapGuiPlatform
