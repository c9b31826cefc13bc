// The window system's part of the LV2 UI (in the platform's folder: for
// Linux, linux/LV2UIWindowX11.cpp and linux/LV2UIClassX11.cpp): the UI class
// the bundle declares, whether the editor's graphics object is of the window
// system the UI embeds, and showing its window once it is open under the
// host's parent (the host embeds it; showing it is the UI's part). kUIClass
// is in varnok_lv2 (the Turtle writer's side), the functions in
// varnok_lv2_ui.
#pragma once

class IGraphics;

namespace LV2UIWindow {

// The UI class in the bundle's Turtle ("ui:X11UI").
extern const char* const kUIClass;

bool IsEmbeddable(IGraphics& graphics);

// false when the window is not open.
bool ShowOpened(IGraphics& graphics);

}  // namespace LV2UIWindow
