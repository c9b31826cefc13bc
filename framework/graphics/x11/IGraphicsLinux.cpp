/*
 * Keeps the editor's back buffer and one X11 child window together while the editor is open.
 * Opening drops any earlier window, prepares the buffer, then creates the window; closing gives up
 * both. Presenting and rescaling pass through to the window and do nothing without one.
 */
#include "framework/graphics/x11/IGraphicsLinux.h"

#include <cstdint>

#include "framework/graphics/x11/X11EditorWindow.h"
#include "framework/graphics/LoadImgFromResource.h"

IGraphicsLinux::IGraphicsLinux(IEffectBase* pPlug, int w, int h, int fps) : IGraphics(pPlug, w, h, fps) {}

IGraphicsLinux::~IGraphicsLinux()
{
  CloseWindow();
}

void IGraphicsLinux::SetHostRunLoop(IHostRunLoop* runLoop)
{
  mRunLoop = runLoop;
}

void* IGraphicsLinux::OpenWindow(void* pParentView)
{
  // A previous window goes first; the run loop just handed over stays.
  IHostRunLoop* runLoop = mRunLoop;
  CloseWindow();
  mRunLoop = runLoop;
  if (!pParentView || !mRunLoop) return nullptr;
  PrepDraw();
  if (!GetBackBuffer()) return nullptr;
  mX11Window =
      X11EditorWindow::Open(this, mRunLoop, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pParentView)));
  if (!mX11Window)
  {
    ReleaseBackBuffer();
    return nullptr;
  }
  // The pointer carries the X11 window ID as a number and must not be dereferenced.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(mX11Window->GetWindowID()));
}

void IGraphicsLinux::CloseWindow()
{
  // Cleared before Close, which may delete the object, so a nested call finds no window.
  X11EditorWindow* w = mX11Window;
  mX11Window = nullptr;
  mRunLoop = nullptr;
  if (w) w->Close();
  // Inside a run-loop callback the window's image outlives this buffer; DropImage later only
  // clears its borrowed pixel pointer.
  ReleaseBackBuffer();
}

void* IGraphicsLinux::GetWindow()
{
  if (!mX11Window) return nullptr;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(mX11Window->GetWindowID()));
}

void IGraphicsLinux::OnScaleChanged()
{
  if (mX11Window) mX11Window->Resize();
}

bool IGraphicsLinux::DrawScreen(IRECT* pR)
{
  return mX11Window && mX11Window->Present(pR);
}

RasterImage* IGraphicsLinux::OSLoadBitmap(int id, const char* name)
{
  (void)id;
  return LoadImgFromResource(mBundleIdentifier.Get(), name);
}
