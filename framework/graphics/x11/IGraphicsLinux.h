// The Linux form of the graphics object: the editor as an X11 child window of
// the host's window ("X11EmbedWindowID"), its repaint timer and X events
// served by the host's run loop, the back buffer presented 1:1.
#pragma once

#include "framework/graphics/IGraphics.h"

class X11EditorWindow;

class IGraphicsLinux : public IGraphics
{
public:
  // Opens nothing: plug-ins are also created in hosts without a display.
  IGraphicsLinux(IEffectBase* pPlug, int w, int h, int fps = 0);
  ~IGraphicsLinux() override;

  // The host's run loop, not owned (the open window holds a reference); the
  // view bridge hands it over before every OpenWindow. CloseWindow forgets it.
  void SetHostRunLoop(IHostRunLoop* runLoop) override;
  IHostRunLoop* GetHostRunLoop() const { return mRunLoop; }

  // pParentView is the host's X11 window id. Creates the child window
  // (unmapped: the host maps it) and attaches it to the run loop for its
  // repaint ticks and X events; returns the child's window id, or null when there is no run
  // loop, no display, or the parent does not exist.
  void* OpenWindow(void* pParentView) override;
  using IGraphics::OpenWindow;
  // Detaches from the run loop and destroys the window; safe from inside a
  // run-loop call and after the host destroyed the parent.
  void CloseWindow() override;
  void* GetWindow() override;
  const char* GetGUIAPI() override { return "X11 GUI"; }
  bool DrawScreen(IRECT* pR) override;
  // An open window takes the new device size and repaints in full.
  void OnScaleChanged() override;
  RasterImage* OSLoadBitmap(int id, const char* name) override;

  // The open window's connection details (for tests); null/0 when closed.
  X11EditorWindow* GetX11Window() const { return mX11Window; }

private:
  X11EditorWindow* mX11Window = nullptr;
  IHostRunLoop* mRunLoop = nullptr;
};
