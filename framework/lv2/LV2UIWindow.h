// The window system's part of the LV2 UI (in the platform's folder: for
// Linux, linux/LV2UIWindowX11.cpp): whether the editor's graphics object is
// of the window system the UI embeds, and showing its window once it is open
// under the host's parent (the host embeds it; showing it is the UI's part).
#pragma once

class IGraphics;

namespace LV2UIWindow {

bool IsEmbeddable(IGraphics& graphics);

// false when the window is not open.
bool ShowOpened(IGraphics& graphics);

}  // namespace LV2UIWindow
