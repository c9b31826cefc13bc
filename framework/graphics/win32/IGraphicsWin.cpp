/*
 * Runs the editor through at most one Win32EditorWindow, which paints from this object's back
 * buffer. Opening again closes the previous window first, and without a window DrawScreen returns
 * false.
 */
#include "framework/graphics/win32/IGraphicsWin.h"

#include "framework/graphics/LoadImgFromResource.h"
#include "framework/graphics/win32/Win32EditorWindow.h"

IGraphicsWin::IGraphicsWin(IEffectBase* pPlug, int w, int h, int fps) : IGraphics(pPlug, w, h, fps) {}

IGraphicsWin::~IGraphicsWin()
{
  // Must run before the base destructor deletes the controls, which window messages can still
  // reach.
  CloseWindow();
}

void* IGraphicsWin::OpenWindow(void* pParentView)
{
  CloseWindow();
  if (!pParentView) return nullptr;
  // The back buffer lives while the window does.
  PrepDraw();
  if (!GetBackBuffer()) return nullptr;
  mWindow = Win32EditorWindow::Open(this, static_cast<HWND>(pParentView));
  if (!mWindow) ReleaseBackBuffer();
  return mWindow ? mWindow->GetHandle() : nullptr;
}

void IGraphicsWin::CloseWindow()
{
  Win32EditorWindow* w = mWindow;
  // Cleared first because Close may delete the window object, at once or when its running message
  // returns.
  mWindow = nullptr;
  if (w) w->Close();
  ReleaseBackBuffer();
}

void* IGraphicsWin::GetWindow()
{
  return mWindow ? mWindow->GetHandle() : nullptr;
}

void IGraphicsWin::OnScaleChanged()
{
  if (mWindow) mWindow->Resize();
}

bool IGraphicsWin::DrawScreen(IRECT* pR)
{
  return mWindow && mWindow->Present(pR);
}

RasterImage* IGraphicsWin::OSLoadBitmap(int id, const char* name)
{
  (void)id;
  return LoadImgFromResource(mBundleIdentifier.Get(), name);
}
