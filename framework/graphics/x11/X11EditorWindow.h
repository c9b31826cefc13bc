// The editor's X11 child window while it is open: its own display
// connection, the window inside the host's parent, the image that presents
// the back buffer. It offers the host's run loop its connection's file
// descriptor, an fd-ready and a tick entry (IHostRunLoop::Client). The editor
// may be closed from inside one of those calls, so this object is reference
// counted and releases its X connection only once no call is running.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>

#include "framework/graphics/EventMapping.h"
#include "framework/graphics/IHostRunLoop.h"

class IGraphics;
class RasterImage;

class X11EditorWindow final : public IHostRunLoop::Client
{
public:
  // The X events the window listens to.
  static constexpr long kEventMask =
      ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | StructureNotifyMask;

  // Opens a connection, creates the (unmapped) child window of `parent` with
  // the graphics object's size and attaches to `runLoop`. Null
  // when any step fails; nothing is left behind then. The result holds one
  // reference for the caller, given up by Close().
  static X11EditorWindow* Open(IGraphics* graphics, IHostRunLoop* runLoop, unsigned long parent);

  // Detaches from the run loop, destroys the window, forgets the graphics
  // object and gives up the caller's reference. Safe from inside a run-loop
  // call: the connection closes when the call returns.
  void Close();

  // Copies the part of the back buffer under the editor rectangle *pR (the
  // whole window for null) to the window, one back-buffer pixel to one
  // device pixel. False when there is nothing to present to.
  bool Present(const IRECT* pR);

  // Follows a new scale of the graphics object: takes its device size,
  // forgets the image made for the old back buffer and asks for a paint of
  // the whole window.
  void Resize();

  Window GetWindowID() const { return mWindow; }
  Display* GetDisplay() const { return mDisplay; }

  // Run-loop entries: the X connection's descriptor (-1 once closed), the
  // repaint interval, reading the pending X events, and the repaint tick
  // (which also reads events Xlib queued without the fd turning readable).
  int FileDescriptor() const override;
  int TickIntervalMs() const override { return mTickIntervalMs; }
  void OnFdReady() override;
  void OnTick() override;

  // Handles one X event (used by OnFdReady; public so tests can feed
  // events). Does nothing once closed.
  void HandleEvent(XEvent& event);

private:
  X11EditorWindow() = default;
  ~X11EditorWindow();

  void AddRef();
  void Release();
  bool Create(IGraphics* graphics, IHostRunLoop* runLoop, unsigned long parent);
  bool MakeImage(const RasterImage& backBuffer);
  void DrainEvents();
  void TickTimer();
  void PaintExposed();
  void ReleaseConnection();
  void DropImage();

  // Run-loop calls hold the object and count their depth so that a Close()
  // from inside them defers the teardown of the connection.
  struct CallbackScope
  {
    explicit CallbackScope(X11EditorWindow* w);
    ~CallbackScope();
    X11EditorWindow* window;
  };

  std::atomic<uint32_t> mRefCount{1};
  int mCallbackDepth = 0;
  bool mClosed = false;
  IGraphics* mGraphics = nullptr;    // null once closed
  IHostRunLoop* mRunLoop = nullptr;  // referenced while attached
  int mTickIntervalMs = 40;

  Display* mDisplay = nullptr;
  Window mWindow = 0;
  bool mWindowGone = false;  // destroyed by the server with its parent
  Visual* mVisual = nullptr;
  int mDepth = 0;
  GC mGC = nullptr;
  XImage* mImage = nullptr;                // made on the first present
  const uint32_t* mImagePixels = nullptr;  // the back buffer the image was made for
  bool mImageBorrowsBackBuffer = false;    // direct format: the image shows the back buffer's pixels
  EventMapping::PixelFormat mFormat;
  int mWidth = 0, mHeight = 0;

  // Pending paint area from Expose events, in window coordinates.
  bool mHaveExposed = false;
  IRECT mExposed;

  EventMapping::DoubleClickDetector mDoubleClick;
  int mPrevX = 0, mPrevY = 0;  // editor position of the last mouse event, for keys
};
