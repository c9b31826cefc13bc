/*
 * Interpolates an automation value at one frame by scanning the breakpoints in order.
 */
#include "tools/host/Breakpoints.h"

#include <cstddef>

namespace vst3host {

double ValueAtFrame(const Breakpoints& points, int64_t frame)
{
  if (points.empty()) return 0.0;
  if (frame <= points.front().first) return points.front().second;
  for (std::size_t i = 1; i < points.size(); ++i)
  {
    const auto& [f1, v1] = points[i];
    // Strictly less, so two breakpoints on one frame make a step and never a division by zero.
    if (frame < f1)
    {
      const auto& [f0, v0] = points[i - 1];
      return v0 + (v1 - v0) * static_cast<double>(frame - f0) / static_cast<double>(f1 - f0);
    }
  }
  return points.back().second;
}

}  // namespace vst3host
