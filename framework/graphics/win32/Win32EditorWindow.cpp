#include "framework/graphics/win32/Win32EditorWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/win32/Win32Input.h"
#include "framework/raster/RasterImage.h"

using namespace EventMapping;

namespace {

constexpr UINT_PTR kRepaintTimerID = 1;

// The window class belongs to the module that holds this code. Windows does
// not unregister a DLL's classes when it is unloaded, so the class lives
// only while one of its windows does, and its name carries the module's
// address: two modules built on this code never share a class.
int sOpenWindows = 0;
wchar_t sClassName[64] = L"";

HINSTANCE ThisModule()
{
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule),
                     &module);
  return module;
}

void MakeClassName(HINSTANCE module)
{
  const wchar_t prefix[] = L"IGraphicsWin_";
  size_t n = 0;
  for (; prefix[n]; ++n) sClassName[n] = prefix[n];
  const uintptr_t address = reinterpret_cast<uintptr_t>(module);
  for (int shift = static_cast<int>(sizeof(address) * 8) - 4; shift >= 0; shift -= 4)
    sClassName[n++] = L"0123456789abcdef"[(address >> shift) & 0xF];
  sClassName[n] = 0;
}

bool RetainWindowClass(WNDPROC proc)
{
  if (sOpenWindows > 0)
  {
    ++sOpenWindows;
    return true;
  }
  const HINSTANCE module = ThisModule();
  MakeClassName(module);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = 0;  // no CS_DBLCLKS: double clicks are told apart as on every other window system
  wc.lpfnWndProc = proc;
  wc.hInstance = module;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = nullptr;  // no erasing before our own paint: no flicker
  wc.lpszClassName = sClassName;
  if (!RegisterClassExW(&wc)) return false;
  sOpenWindows = 1;
  return true;
}

void ReleaseWindowClass()
{
  if (sOpenWindows <= 0 || --sOpenWindows > 0) return;
  UnregisterClassW(sClassName, ThisModule());
}

}  // namespace

Win32EditorWindow::MessageScope::~MessageScope()
{
  if (--window->mMessageDepth == 0 && window->mClosed) delete window;
}

Win32EditorWindow* Win32EditorWindow::Open(IGraphics* graphics, HWND parent)
{
  if (!graphics || !parent || !IsWindow(parent)) return nullptr;
  const int w = graphics->DeviceWidth(), h = graphics->DeviceHeight();
  if (w <= 0 || h <= 0) return nullptr;
  if (!RetainWindowClass(&WindowProc)) return nullptr;
  Win32EditorWindow* window = new (std::nothrow) Win32EditorWindow();
  if (!window)
  {
    ReleaseWindowClass();
    return nullptr;
  }
  window->mGraphics = graphics;
  window->mWidth = w;
  window->mHeight = h;
  // WM_NCCREATE stores the object in the window; a failed creation has
  // destroyed whatever it made.
  const HWND hwnd = CreateWindowExW(
      0, sClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, w, h, parent, nullptr, ThisModule(), window);
  const int rate = graphics->TimerRate() > 0 ? graphics->TimerRate() : 25;
  if (hwnd) window->mTimer = SetTimer(hwnd, kRepaintTimerID, static_cast<UINT>(std::max(1, 1000 / rate)), nullptr);
  if (!hwnd || !window->mTimer)
  {
    window->Close();
    return nullptr;
  }
  return window;
}

void Win32EditorWindow::Close()
{
  if (mClosed) return;
  mGraphics = nullptr;  // from here on every message is left to the system
  if (mWindow)
  {
    if (mTimer) KillTimer(mWindow, mTimer);
    mTimer = 0;
    ReleaseGestureCapture();
    DestroyWindow(mWindow);  // WM_NCDESTROY forgets the handle
    mWindow = nullptr;
  }
  ReleaseWindowClass();
  mClosed = true;
  if (mMessageDepth == 0) delete this;
}

LRESULT CALLBACK Win32EditorWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_NCCREATE)
  {
    auto* window = static_cast<Win32EditorWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    window->mWindow = hwnd;
    window->mHandle = hwnd;
  }
  auto* window = reinterpret_cast<Win32EditorWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY)
  {
    // Destroyed by Close or, with its parent, by the host.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    window->mWindow = nullptr;
    window->mTimer = 0;
    window->mCaptured = false;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  MessageScope scope(window);
  if (!window->mGraphics) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return window->HandleMessage(msg, wParam, lParam);
}

LRESULT Win32EditorWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
  const HWND hwnd = mWindow;
  switch (msg)
  {
    case WM_TIMER:
      if (wParam != kRepaintTimerID) break;
      OnTimer();
      return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_PAINT: OnPaint(); return 0;
    case WM_PRINTCLIENT: OnPrintClient(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(false, wParam, lParam); return 0;
    case WM_RBUTTONDOWN: OnButtonDown(true, wParam, lParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(false, wParam, lParam); return 0;
    case WM_RBUTTONUP: OnButtonUp(true, wParam, lParam); return 0;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); return 0;
    case WM_MOUSEWHEEL: OnWheel(wParam, lParam); return 0;
    case WM_CAPTURECHANGED:
      if (!mReleasingCapture && mCaptured && reinterpret_cast<HWND>(lParam) != hwnd) OnCaptureLost();
      return 0;
    case WM_KEYDOWN: OnKeyDown(wParam, lParam); return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Win32EditorWindow::OnTimer()
{
  IRECT dirty;
  if (!mGraphics->IsDirty(&dirty)) return;
  const WindowRect area = ClipToWindow(GrownInvalidation(dirty, mGraphics->Scale()), mWidth, mHeight);
  if (area.Empty()) return;
  // The paint follows through WM_PAINT once the queue is idle.
  const RECT r = {area.x, area.y, area.x + area.w, area.y + area.h};
  InvalidateRect(mWindow, &r, FALSE);
}

void Win32EditorWindow::OnPaint()
{
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(mWindow, &ps);
  if (!dc) return;
  const double scale = mGraphics->Scale();
  const IRECT painted = PaintAreaToEditor(
      WindowRect{
          ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top},
      scale);
  // A drawing pass cleans every control, drawn or not: include whatever
  // became dirty since the invalidation so that no change is lost.
  IRECT r = painted;
  const bool moreDirty = mGraphics->IsDirty(&r);
  mPaintDC = dc;
  mGraphics->Draw(&r);
  mPaintDC = nullptr;
  // This paint's DC shows only its own area: what the pass drew beyond it
  // reaches the screen with the next paint.
  if (moreDirty && mWindow && (r.L < painted.L || r.T < painted.T || r.R > painted.R || r.B > painted.B))
  {
    const WindowRect area = ClipToWindow(EditorToWindow(r, scale), mWidth, mHeight);
    const RECT more = {area.x, area.y, area.x + area.w, area.y + area.h};
    if (!area.Empty()) InvalidateRect(mWindow, &more, FALSE);
  }
  if (mWindow) EndPaint(mWindow, &ps);
}

void Win32EditorWindow::OnPrintClient(HDC dc)
{
  // PrintWindow and the like copy what the window shows: the back buffer as
  // the last paint left it.
  if (dc) PresentTo(dc);
}

bool Win32EditorWindow::Present(const IRECT* pR)
{
  (void)pR;  // the DC's clip region limits the copy
  if (!mGraphics || !mWindow || !mGraphics->GetBackBuffer()) return false;
  if (mPaintDC)
  {
    PresentTo(mPaintDC);
    return true;
  }
  const HDC dc = GetDC(mWindow);
  if (!dc) return false;
  PresentTo(dc);
  ReleaseDC(mWindow, dc);
  return true;
}

void Win32EditorWindow::PresentTo(HDC dc)
{
  const RasterImage* back = mGraphics ? mGraphics->GetBackBuffer() : nullptr;
  if (!back) return;
  const int w = std::min(mWidth, back->getWidth());
  const int h = std::min(mHeight, back->getHeight());
  if (w <= 0 || h <= 0) return;
  // 0xAARRGGBB words in memory are the blue, green, red, unused bytes of a
  // 32-bit DIB; a negative height makes it top-down like the back buffer.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = back->getRowSpan();
  info.bmiHeader.biHeight = -back->getHeight();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The whole height, from the first row: a top-down DIB's source rows are
  // then counted the same way by every implementation.
  StretchDIBits(
      dc, 0, 0, w, back->getHeight(), 0, 0, w, back->getHeight(), back->getPixels(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void Win32EditorWindow::Resize()
{
  if (!mGraphics) return;
  mWidth = mGraphics->DeviceWidth();
  mHeight = mGraphics->DeviceHeight();
  if (!mWindow || mWidth <= 0 || mHeight <= 0) return;
  SetWindowPos(mWindow, nullptr, 0, 0, mWidth, mHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(mWindow, nullptr, FALSE);  // a paint of the whole window
}

EditorPoint Win32EditorWindow::EditorPointOf(int column, int row)
{
  const EditorPoint p = ViewPixelToEditor(column, row, mGraphics->Scale());
  mPrevX = p.x;
  mPrevY = p.y;
  return p;
}

void Win32EditorWindow::OnButtonDown(bool right, WPARAM keyFlags, LPARAM lParam)
{
  const int column = GET_X_LPARAM(lParam), row = GET_Y_LPARAM(lParam);
  const EditorPoint p = EditorPointOf(column, row);
  // The gesture keeps the pointer's events while it leaves the window.
  if (!mCaptured)
  {
    SetCapture(mWindow);
    mCaptured = true;
  }
  const ModifierKeys keys = Win32Input::ModifiersFromMessage(keyFlags);
  const EMouseKind kind = right ? EMouseKind::kRightButton : EMouseKind::kLeftFamily;
  IMouseMod mod = MouseModFor(kind, keys);
  const bool doubleClick = mDoubleClick.Press(kind, column, row, static_cast<uint32_t>(GetMessageTime()));
  if (doubleClick)
    mGraphics->OnMouseDblClick(p.x, p.y, &mod);
  else
    mGraphics->OnMouseDown(p.x, p.y, &mod);
}

void Win32EditorWindow::OnButtonUp(bool right, WPARAM keyFlags, LPARAM lParam)
{
  const EditorPoint p = EditorPointOf(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  IMouseMod mod = MouseModFor(right ? EMouseKind::kRightButton : EMouseKind::kLeftFamily,
                              Win32Input::ModifiersFromMessage(keyFlags));
  mGraphics->OnMouseUp(p.x, p.y, &mod);
  // The handler may have closed the editor; the capture ends with the last button.
  if (mGraphics && !Win32Input::IsDrag(keyFlags)) ReleaseGestureCapture();
}

void Win32EditorWindow::OnMouseMove(WPARAM keyFlags, LPARAM lParam)
{
  const EditorPoint p = EditorPointOf(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  IMouseMod mod = MouseModFor(Win32Input::MotionKindFromKeyFlags(keyFlags), Win32Input::ModifiersFromMessage(keyFlags));
  if (Win32Input::IsDrag(keyFlags))
    mGraphics->OnMouseDrag(p.x, p.y, &mod);
  else
    mGraphics->OnMouseOver(p.x, p.y, &mod);
}

void Win32EditorWindow::OnWheel(WPARAM wParam, LPARAM lParam)
{
  // The wheel message carries screen coordinates.
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(mWindow, &pt);
  const EditorPoint p = EditorPointOf(pt.x, pt.y);
  IMouseMod mod = MouseModFor(EMouseKind::kLeftFamily, Win32Input::ModifiersFromMessage(GET_KEYSTATE_WPARAM(wParam)));
  const int steps = mWheel.Add(GET_WHEEL_DELTA_WPARAM(wParam));
  const int d = steps > 0 ? 1 : -1;
  // One call per notch, as each wheel button press is one on X11; a
  // handler may close the editor in between.
  for (int i = 0; i < (steps > 0 ? steps : -steps) && mGraphics; ++i) mGraphics->OnMouseWheel(p.x, p.y, &mod, d);
}

void Win32EditorWindow::OnCaptureLost()
{
  // Another window took the pointer (a host dialog, Alt+Tab): end the gesture
  // as a release where the pointer was last seen, so the host gets its
  // end-edit. A gesture the core already ended needs nothing.
  mCaptured = false;
  if (mGraphics->GetCapturedIdx() < 0) return;
  IMouseMod mod = MouseModFor(EMouseKind::kLeftFamily, Win32Input::ModifiersFromMessage(0));
  mGraphics->OnMouseUp(mPrevX, mPrevY, &mod);
}

void Win32EditorWindow::ReleaseGestureCapture()
{
  if (!mCaptured) return;
  mCaptured = false;
  mReleasingCapture = true;
  if (GetCapture() == mWindow) ReleaseCapture();
  mReleasingCapture = false;
}

void Win32EditorWindow::OnKeyDown(WPARAM vk, LPARAM lParam)
{
  const int code = Win32Input::KeyCodeFromKeyDown(vk);
  if (code == kKeyDropped) return;  // neither handled nor passed on
  if (code >= 0 && mGraphics->OnKeyDown(mPrevX, mPrevY, code)) return;
  // A key no control takes belongs to the host (its shortcuts, the
  // transport): hand it to the parent window.
  const HWND parent = mWindow ? GetParent(mWindow) : nullptr;
  if (parent) PostMessageW(parent, WM_KEYDOWN, vk, lParam);
}
