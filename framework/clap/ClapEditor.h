// The editor as a CLAP GUI (clap.gui): the plug-in's graphics object opened
// as an embedded child of the host's window, at the host's scale, on the
// host's main thread. The window system's part (the window API's name, the
// parent's handle, showing the window, the timer that serves it) is in
// ClapGuiPlatform. It starts no thread: where the window system needs a
// timer (X11) it runs on the host's timer-support, and a host without one
// gets no editor. Main thread only.
#pragma once

#include <clap/ext/gui.h>

class IEffectCLAP;
class IGraphics;
class IHostRunLoop;

class ClapEditor
{
public:
  // Null when memory ran out.
  static ClapEditor* Make(IEffectCLAP* owner);
  ~ClapEditor();

  bool IsApiSupported(const char* api, bool isFloating) const;
  bool PreferredApi(const char** api, bool* isFloating) const;
  // False for a floating window, another window API, or (X11) a host that
  // offers no timers.
  bool Create(const char* api, bool isFloating);
  void Destroy();
  // The screen's scale; false, keeping the scale, for one the editor
  // refuses. An open editor asks the host for its new size.
  bool SetScale(double scale);
  bool GetSize(uint32_t* width, uint32_t* height) const;
  // Whether the host's size is the editor's own (it has one per scale).
  bool TakesSize(uint32_t width, uint32_t height) const;
  // Opens the window under `window` (after Create; once).
  bool SetParent(const clap_window_t* window);
  bool Show(bool visible);
  void OnTimer(clap_id timerId);

  bool IsOpen() const { return mOpen; }

private:
  explicit ClapEditor(IEffectCLAP* owner) : mOwner(owner) {}
  IGraphics* Graphics() const;
  void Close();

  IEffectCLAP* mOwner;
  bool mCreated = false;
  bool mOpen = false;
  // The run loop that serves the open window (none on Windows); owned
  // between Create and Destroy.
  IHostRunLoop* mLoop = nullptr;
};
