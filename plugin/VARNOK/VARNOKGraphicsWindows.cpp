// The editor's platform graphics object on Windows: the Win32 window.
#include <new>

#include "framework/graphics/win32/IGraphicsWin.h"
#include "plugin/VARNOK/VARNOKEditor.h"

IGraphics* MakeGraphics(IEffectBase* pPlug, int w, int h, int fps)
{
  IGraphics* graphics = new (std::nothrow) IGraphicsWin(pPlug, w, h, fps);
  if (graphics) graphics->SetBundleID(kVARNOKBundleID);
  return graphics;
}
