// The editor's X11 child window while it is open: its own display
// connection, the window inside the host's parent, the image that presents
// the back buffer, and the timer and fd handlers registered on the host's run
// loop. The host may keep references to the handlers and may close the editor
// from inside one of their callbacks, so this object is reference counted and
// releases its X connection only once no callback is running.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>

#include "framework/graphics/EventMapping.h"
#include "pluginterfaces/gui/iplugview.h"

class IGraphics;
class RasterImage;

class X11EditorWindow : public Steinberg::Linux::ITimerHandler, public Steinberg::Linux::IEventHandler
{
public:
  // The X events the window listens to.
  static constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                     KeyPressMask | StructureNotifyMask;

  // Opens a connection, creates the (unmapped) child window of `parent` with
  // the graphics object's size and registers the handlers on `runLoop`. Null
  // when any step fails; nothing is left behind then. The result holds one
  // reference for the caller, given up by Close().
  static X11EditorWindow* Open(IGraphics* graphics, Steinberg::Linux::IRunLoop* runLoop, unsigned long parent);

  // Unregisters the handlers, destroys the window, forgets the graphics
  // object and gives up the caller's reference. Safe from inside a callback:
  // the connection closes when the callback returns.
  void Close();

  // Copies the part of the back buffer inside *pR (the whole window for
  // null) to the window, 1:1. False when there is nothing to present to.
  bool Present(const IRECT* pR);

  Window GetWindowID() const { return mWindow; }
  Display* GetDisplay() const { return mDisplay; }

  // Run-loop callbacks.
  void PLUGIN_API onTimer() override;
  void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // Handles one X event (used by the fd handler; public so tests can feed
  // events). Does nothing once closed.
  void HandleEvent(XEvent& event);

private:
  X11EditorWindow() = default;
  virtual ~X11EditorWindow();

  bool Create(IGraphics* graphics, Steinberg::Linux::IRunLoop* runLoop, unsigned long parent);
  bool MakeImage(const RasterImage& backBuffer);
  void DrainEvents();
  void TickTimer();
  void PaintExposed();
  void ReleaseConnection();

  // Callbacks hold the object and count their depth so that a Close() from
  // inside them defers the teardown of the connection.
  struct CallbackScope
  {
    explicit CallbackScope(X11EditorWindow* w);
    ~CallbackScope();
    X11EditorWindow* window;
  };

  std::atomic<Steinberg::uint32> mRefCount{1};
  int mCallbackDepth = 0;
  bool mClosed = false;
  IGraphics* mGraphics = nullptr; // null once closed
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr; // referenced while registered
  bool mTimerRegistered = false, mHandlerRegistered = false;

  Display* mDisplay = nullptr;
  Window mWindow = 0;
  bool mWindowGone = false; // destroyed by the server with its parent
  Visual* mVisual = nullptr;
  int mDepth = 0;
  GC mGC = nullptr;
  XImage* mImage = nullptr; // made on the first present
  const uint32_t* mImagePixels = nullptr; // the back buffer the image was made for
  bool mImageBorrowsBackBuffer = false; // direct format: the image shows the back buffer's pixels
  EventMapping::PixelFormat mFormat;
  int mWidth = 0, mHeight = 0;

  // Pending paint area from Expose events, in window coordinates.
  bool mHaveExposed = false;
  IRECT mExposed;

  EventMapping::DoubleClickDetector mDoubleClick;
  int mPrevX = 0, mPrevY = 0; // editor position of the last mouse event, for keys
};
