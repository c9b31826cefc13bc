// The Windows form of the graphics object: the editor as a Win32 child window
// of the host's window ("HWND"), repainted by a timer on the window itself,
// the back buffer presented 1:1.
#pragma once

#include "framework/graphics/IGraphics.h"

class Win32EditorWindow;

class IGraphicsWin : public IGraphics
{
public:
  // Opens nothing until the host attaches the editor.
  IGraphicsWin(IEffectBase* pPlug, int w, int h, int fps = 0);
  ~IGraphicsWin() override;

  // pParentView is the host's HWND. Creates the child window and its timer;
  // returns the child's HWND, or null when the parent is no window.
  void* OpenWindow(void* pParentView) override;
  using IGraphics::OpenWindow;
  // Destroys the window; safe from inside one of its messages and after the
  // host destroyed the parent.
  void CloseWindow() override;
  void* GetWindow() override;
  const char* GetGUIAPI() override { return "Win32 GUI"; }
  bool DrawScreen(IRECT* pR) override;
  // An open window takes the new device size and repaints in full.
  void OnScaleChanged() override;
  RasterImage* OSLoadBitmap(int id, const char* name) override;

  Win32EditorWindow* GetWin32Window() const { return mWindow; }

private:
  Win32EditorWindow* mWindow = nullptr;
};
