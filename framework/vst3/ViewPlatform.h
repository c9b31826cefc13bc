#pragma once
// What the editor view needs to know about the window system it runs on: the
// VST 3 platform type of the host's parent window, and where the editor
// window gets its timer and events. One source file per window system
// (linux/ViewPlatformX11.cpp, win32/ViewPlatformWin32.cpp); the build picks one.
#include "pluginterfaces/gui/iplugview.h"

class IHostRunLoop;

namespace ViewPlatform {

// "X11EmbedWindowID" on Linux, "HWND" on Windows.
extern const char* const kPlatformType;

// The host's run loop for the editor window, found on the host's frame; the
// result holds one reference (IHostRunLoop::Release). Null when the frame
// offers none, and always where windows keep their own timer (Windows).
IHostRunLoop* FindHostRunLoop(Steinberg::IPlugFrame* frame);

}  // namespace ViewPlatform
