// The window system's side of the CLAP editor, one source file per system
// (linux/ClapGuiX11.cpp, win32/ClapGuiWin32.cpp); the build picks one.
#pragma once

#include <clap/ext/gui.h>

class IEffectCLAP;
class IGraphics;
class IHostRunLoop;

namespace ClapGuiPlatform {

// CLAP_WINDOW_API_X11 or CLAP_WINDOW_API_WIN32.
extern const char* const kWindowApi;

// The run loop for the editor window: on X11 the host's timers, false when
// the host offers none; on Windows none (*loop null), as its windows keep
// their own timer. The loop holds one reference for the caller.
bool MakeRunLoop(IEffectCLAP* owner, IHostRunLoop** loop);
// A call of the host's timer to the run loop MakeRunLoop gave.
void OnTimer(IHostRunLoop* loop, clap_id timerId);

// The parent handle the graphics object opens under.
void* ParentOf(const clap_window_t* window);
// Maps or unmaps the open window.
bool ShowWindow(IGraphics* graphics, bool visible);

}  // namespace ClapGuiPlatform
