/*
 * Backs the window tests with a minimal host: it opens a top-level window, runs the calling
 * thread's message queue and copies a window's client pixels for comparison with an image. Key
 * presses travel from the window procedure into one process-wide list, which tests read and clear.
 * Nothing arrives by itself: posted messages are handled only while PumpUntil or Pump runs, so a
 * test posts, pumps, then checks. DifferingPixels builds on ReadBack and relies on its empty
 * result to signal failure.
 */
#include "Win32TestHost.h"

#include <chrono>
#include <thread>

#include "framework/raster/RasterImage.h"

using namespace Steinberg;

namespace {

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_KEYDOWN) HostWindowKeys().push_back(wParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND MakeHostWindow(int x, int y, int w, int h)
{
  // The static initialiser registers the class on the first call only, since a second registration
  // of the same name would fail. A failure is remembered too, so later calls also return null.
  static const bool registered = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &HostWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VarnokTestHost";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  const HWND hwnd = CreateWindowExW(0,
                                    L"VarnokTestHost",
                                    L"host",
                                    WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                    x,
                                    y,
                                    w,
                                    h,
                                    nullptr,
                                    nullptr,
                                    GetModuleHandleW(nullptr),
                                    nullptr);
  if (hwnd) Pump(50);
  return hwnd;
}

std::vector<WPARAM>& HostWindowKeys()
{
  static std::vector<WPARAM> keys;
  return keys;
}

tresult PLUGIN_API TestFrame::resizeView(IPlugView*, ViewRect* r)
{
  resizeRequests.push_back(*r);
  return kResultOk;
}

tresult PLUGIN_API TestFrame::queryInterface(const TUID iid, void** obj)
{
  // Hands out this object without counting a reference: addRef and release are constant, so the
  // frame's owner decides its lifetime.
  if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
  {
    *obj = this;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

bool PumpUntil(const std::function<bool()>& pred, int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;)
  {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Tested after the queue is drained and before the deadline, so even ms = 0 dispatches what is
    // waiting and checks once.
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Pump(int ms)
{
  PumpUntil([] { return false; }, ms);
}

std::vector<uint32_t> ReadBack(HWND hwnd, int w, int h, bool printWindow)
{
  std::vector<uint32_t> pixels;
  const HDC windowDC = GetDC(hwnd);
  const HDC memory = CreateCompatibleDC(windowDC);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down, so pixel (x, y) is at y * w + x; with w = 554,
  // (3, 2) is index 1111.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits)
  {
    const HGDIOBJ old = SelectObject(memory, dib);
    const bool ok = printWindow ? PrintWindow(hwnd, memory, PW_CLIENTONLY) != 0
                                : BitBlt(memory, 0, 0, w, h, windowDC, 0, 0, SRCCOPY) != 0;
    // GDI may batch drawing calls; they must finish before the bitmap's memory is read directly.
    GdiFlush();
    if (ok)
    {
      const auto* p = static_cast<const uint32_t*>(bits);
      pixels.assign(p, p + size_t(w) * size_t(h));
      for (uint32_t& v : pixels) v &= 0xFFFFFFu;
    }
    // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(dib);
  }
  DeleteDC(memory);
  ReleaseDC(hwnd, windowDC);
  return pixels;
}

int DifferingPixels(HWND hwnd, const RasterImage& expected, bool printWindow)
{
  const int w = expected.getWidth(), h = expected.getHeight();
  const std::vector<uint32_t> shown = ReadBack(hwnd, w, h, printWindow);
  if (shown.size() != size_t(w) * size_t(h)) return -1;
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      differ += (expected.GetPixel(x, y) & 0xFFFFFFu) != shown[size_t(y) * size_t(w) + size_t(x)];
  return differ;
}
