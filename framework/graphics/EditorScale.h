// Geometry of an editor drawn at a screen scale: the controls keep working in
// editor pixels (the fixed layout), the window and the back buffer have
// scale times as many device pixels in each direction. Rectangles that go to
// the screen are widened to whole device pixels, rectangles that come back
// are widened to whole editor pixels, so no partly covered pixel is left out.
#pragma once

#include "framework/IEffectStructs.h"

namespace EditorScale {

// Scales above this are refused: no screen needs them, and the back buffer
// grows with the square of the scale.
constexpr double kMaxScale = 4.0;

// A scale the editor accepts: a finite number above 0 and at most kMaxScale.
bool IsAcceptedScale(double scale);

// A length in device pixels: length x scale rounded to the nearest whole
// pixel (halves away from zero). Used for the window's and buffer's size.
int ScaledLength(int length, double scale);

// The device pixels an editor rectangle touches:
// (floor(L s), floor(T s), ceil(R s), ceil(B s)). An empty rectangle stays
// empty, one without area stays without area.
IRECT ToDevice(const IRECT& editor, double scale);

// The editor pixels a device rectangle touches:
// (floor(L / s), floor(T / s), ceil(R / s), ceil(B / s)). An empty rectangle stays empty.
IRECT ToEditor(const IRECT& device, double scale);

// The editor coordinate of a device coordinate: floor(v / s). A position on
// a pixel edge (up to rounding of the division) belongs to the pixel after it.
int DeviceToEditor(int v, double scale);

}  // namespace EditorScale
