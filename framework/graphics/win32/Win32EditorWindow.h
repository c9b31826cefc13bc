// The editor's Win32 child window while it is open: the window inside the
// host's parent, its repaint timer (the window's own SetTimer: Windows hosts
// offer no run loop), the mouse capture of a gesture, and the presentation of
// the back buffer. The editor may be closed from inside one of the window's
// messages, so the object goes only once no message of it is being handled.
// UI thread only.
#pragma once

#include <windows.h>

#include "framework/graphics/EventMapping.h"

class IGraphics;

class Win32EditorWindow final
{
public:
  // Creates the (visible) child window of `parent` with the graphics object's
  // device size and starts its timer. Null when the parent is no window or
  // any step fails; nothing is left behind then.
  static Win32EditorWindow* Open(IGraphics* graphics, HWND parent);

  // Stops the timer, gives up a mouse capture, destroys the window (unless
  // the host destroyed it with its parent) and forgets the graphics object.
  // The object is deleted here or, from inside one of its messages, when
  // that message returns. Not to be used afterwards.
  void Close();

  // Copies the back buffer to the window, one back-buffer pixel to one
  // device pixel: into the DC being painted, or the window's own DC outside
  // a paint. The window system clips it to the area being painted. False
  // when there is nothing to present to.
  bool Present(const IRECT* pR);

  // Follows a new scale of the graphics object: takes its device size and
  // asks for a paint of the whole window.
  void Resize();

  // The window's handle as created; it stays the editor's identity even
  // after the host destroyed the window with its parent.
  HWND GetHandle() const { return mHandle; }

private:
  Win32EditorWindow() = default;
  ~Win32EditorWindow() = default;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnTimer();
  void OnPaint();
  void OnPrintClient(HDC dc);
  void OnButtonDown(bool right, WPARAM keyFlags, LPARAM lParam);
  void OnButtonUp(bool right, WPARAM keyFlags, LPARAM lParam);
  void OnMouseMove(WPARAM keyFlags, LPARAM lParam);
  void OnWheel(WPARAM wParam, LPARAM lParam);
  void OnCaptureLost();
  void OnKeyDown(WPARAM vk, LPARAM lParam);
  void PresentTo(HDC dc);
  void ReleaseGestureCapture();
  EventMapping::EditorPoint EditorPointOf(int column, int row);

  // Messages being handled for this object: Close defers the deletion to
  // the outermost one.
  struct MessageScope
  {
    explicit MessageScope(Win32EditorWindow* w) : window(w) { ++window->mMessageDepth; }
    ~MessageScope();
    Win32EditorWindow* window;
  };

  IGraphics* mGraphics = nullptr;  // null once closed
  HWND mWindow = nullptr;          // null once destroyed
  HWND mHandle = nullptr;
  bool mClosed = false;
  int mMessageDepth = 0;
  UINT_PTR mTimer = 0;
  int mWidth = 0, mHeight = 0;

  HDC mPaintDC = nullptr;  // the DC a paint or print is drawing into

  bool mCaptured = false;          // SetCapture taken for a gesture
  bool mReleasingCapture = false;  // our own ReleaseCapture is running

  EventMapping::DoubleClickDetector mDoubleClick;
  EventMapping::WheelSteps mWheel{WHEEL_DELTA};
  int mPrevX = 0, mPrevY = 0;  // editor position of the last mouse event, for keys
};
