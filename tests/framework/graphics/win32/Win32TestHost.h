// What the Windows editor tests play host with: a top-level window to attach
// the editor to, a frame, the message loop and the screen read back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

class RasterImage;

// A visible top-level window at (x, y) with a w x h client area, or null
// (also when Wine has no display).
HWND MakeHostWindow(int x, int y, int w, int h);
// The WM_KEYDOWN keys host windows received, in order.
std::vector<WPARAM>& HostWindowKeys();

// A Windows host's frame: resize requests only, no run loop.
class TestFrame : public Steinberg::IPlugFrame
{
public:
  std::vector<Steinberg::ViewRect> resizeRequests;
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView*, Steinberg::ViewRect* r) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// Dispatches this thread's messages until pred holds (true) or ms passed
// (false).
bool PumpUntil(const std::function<bool()>& pred, int ms);
void Pump(int ms);

// The window's w x h client pixels (0x00RRGGBB) read from its DC with
// BitBlt, or through PrintWindow (which asks the window to paint into our
// DC); empty when the copy failed.
std::vector<uint32_t> ReadBack(HWND hwnd, int w, int h, bool printWindow);

// The pixels in which the window's client area differs from `expected`
// (alpha ignored), compared over the image's size; -1 when the window could
// not be read.
int DifferingPixels(HWND hwnd, const RasterImage& expected, bool printWindow);
