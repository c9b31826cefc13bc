// Automation breakpoints (frame, value), frames ascending: the value moves
// linearly between two of them, and before the first and after the last it
// holds. Shared by the VST 3 and CLAP renders.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vst3host {

using Breakpoints = std::vector<std::pair<int64_t, double>>;

// 0 without any breakpoint.
double ValueAtFrame(const Breakpoints& points, int64_t frame);

}  // namespace vst3host
