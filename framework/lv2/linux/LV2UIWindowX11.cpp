// The LV2 UI's window on X11 (ui:X11UI): the editor's X11 child window,
// mapped once it is open under the host's parent.
#include <X11/Xlib.h>

#include "framework/graphics/x11/IGraphicsLinux.h"
#include "framework/graphics/x11/X11EditorWindow.h"
#include "framework/lv2/LV2UIWindow.h"

namespace LV2UIWindow {

bool IsEmbeddable(IGraphics& graphics)
{
  return dynamic_cast<IGraphicsLinux*>(&graphics) != nullptr;
}

bool ShowOpened(IGraphics& graphics)
{
  auto* x11Graphics = dynamic_cast<IGraphicsLinux*>(&graphics);
  X11EditorWindow* x11 = x11Graphics ? x11Graphics->GetX11Window() : nullptr;
  if (!x11) return false;
  XMapWindow(x11->GetDisplay(), x11->GetWindowID());
  XFlush(x11->GetDisplay());
  return true;
}

}  // namespace LV2UIWindow
