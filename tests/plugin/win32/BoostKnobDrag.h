#pragma once
// What the Windows editor tests of both modules share: the scales they open
// the editor at (and which of them the bundle has a snapshot of), the Boost
// knob's frame size from its filmstrip, and a drag on it, posted to the
// editor's window: upwards from the knob's middle in five steps of 4 editor
// pixels (one press, five moves, one release).
#include <windows.h>

#include <cmath>
#include <memory>
#include <string>

#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterImage.h"
#include "plugin/VARNOK/VARNOKLayout.h"

struct EditorScaleCase
{
  double scale;
  bool hasSnapshot;
};
inline constexpr EditorScaleCase kEditorScaleCases[] = {{1.0, true}, {1.5, false}, {2.0, true}};

// The size of one frame of BOOST.png in `resources` (a bundle's
// Contents/Resources); false when the picture cannot be read.
inline bool BoostKnobFrame(const std::string& resources, int* width, int* height)
{
  const std::string strip = resources + "/BOOST.png";
  std::unique_ptr<RasterImage> picture(LoadPNG(strip.c_str(), nullptr));
  if (!picture) return false;
  *width = picture->getWidth();
  *height = picture->getHeight() / VARNOKLayout::kBoostKnob.frames;
  return true;
}

inline void PostBoostKnobDrag(HWND child, int knobWidth, int knobHeight, double scale)
{
  const int x = VARNOKLayout::kBoostKnob.x + knobWidth / 2, y = VARNOKLayout::kBoostKnob.y + knobHeight / 2;
  auto at = [&](int ex, int ey) {
    return MAKELPARAM(int(std::ceil((ex + 2) * scale)), int(std::ceil((ey + 2) * scale)));
  };
  PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
  for (int step = 1; step <= 5; ++step) PostMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, at(x, y - 4 * step));
  PostMessageW(child, WM_LBUTTONUP, 0, at(x, y - 20));
}
