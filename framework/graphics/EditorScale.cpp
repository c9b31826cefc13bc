#include "framework/graphics/EditorScale.h"

#include <climits>
#include <cmath>

namespace EditorScale {

namespace {

// Divisions such as 33 / 1.1 land a hair below the whole number they stand
// for; this much slack puts them back on it. Far below any real fraction of
// a pixel at the accepted scales.
constexpr double kEdgeSlack = 1e-9;

int ToInt(double v)
{
  if (!(v > INT_MIN)) return INT_MIN;  // also NaN
  if (!(v < INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

int Floor(double v)
{
  return ToInt(std::floor(v + kEdgeSlack));
}

int Ceil(double v)
{
  return ToInt(std::ceil(v - kEdgeSlack));
}

}  // namespace

bool IsAcceptedScale(double scale)
{
  return std::isfinite(scale) && scale > 0.0 && scale <= kMaxScale;
}

int ScaledLength(int length, double scale)
{
  return ToInt(std::round(static_cast<double>(length) * scale));
}

IRECT ToDevice(const IRECT& editor, double scale)
{
  if (editor.Empty()) return editor;
  const int l = Floor(editor.L * scale), t = Floor(editor.T * scale);
  // A rectangle without area touches no pixel, whatever its position.
  const int r = editor.R > editor.L ? Ceil(editor.R * scale) : l;
  const int b = editor.B > editor.T ? Ceil(editor.B * scale) : t;
  return IRECT(l, t, r, b);
}

IRECT ToEditor(const IRECT& device, double scale)
{
  if (device.Empty()) return device;
  return IRECT(Floor(device.L / scale), Floor(device.T / scale), Ceil(device.R / scale), Ceil(device.B / scale));
}

int DeviceToEditor(int v, double scale)
{
  return Floor(v / scale);
}

}  // namespace EditorScale
