// The editor's platform graphics object on Linux: the X11 window.
#include <new>

#include "framework/graphics/x11/IGraphicsLinux.h"
#include "plugin/VARNOK/VARNOKEditor.h"

IGraphics* MakeGraphics(IEffectBase* pPlug, int w, int h, int fps)
{
  IGraphics* graphics = new (std::nothrow) IGraphicsLinux(pPlug, w, h, fps);
  if (graphics) graphics->SetBundleID(kVARNOKBundleID);
  return graphics;
}
