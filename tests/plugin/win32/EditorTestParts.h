#pragma once
// What the Windows editor tests of both modules share: the scales they open
// the editor at (and which of them the bundle has a snapshot of), the
// editor's child window and its size, its pixels against a snapshot file,
// the Boost knob's frame size from its filmstrip, and a drag on it, posted
// to the editor's window: upwards from the knob's middle in five steps of 4
// editor pixels (one press, five moves, one release).
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <memory>
#include <string>

#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterImage.h"
#include "plugin/VARNOK/VARNOKLayout.h"
#include "tests/framework/graphics/win32/Win32TestHost.h"

struct EditorScaleCase
{
  double scale;
  bool hasSnapshot;
};
inline constexpr EditorScaleCase kEditorScaleCases[] = {{1.0, true}, {1.5, false}, {2.0, true}};

// The editor's window, the parent's child, w x h client pixels in size.
inline void ExpectEditorChild(HWND parent, int w, int h, HWND* child)
{
  *child = GetWindow(parent, GW_CHILD);
  ASSERT_NE(*child, nullptr);
  RECT client;
  ASSERT_TRUE(GetClientRect(*child, &client));
  EXPECT_EQ(client.right, w);
  EXPECT_EQ(client.bottom, h);
}

// The pixels of `child` that differ from the snapshot in `file`, or -1 when
// the file cannot be read or is not w x h.
inline int DifferingFromSnapshotFile(HWND child, const std::string& file, int w, int h)
{
  std::unique_ptr<RasterImage> snapshot(LoadPNG(file.c_str(), nullptr));
  if (!snapshot || snapshot->getWidth() != w || snapshot->getHeight() != h) return -1;
  return DifferingPixels(child, *snapshot, false);
}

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
