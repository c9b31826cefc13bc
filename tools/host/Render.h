// Streaming audio through a plug-in instance block by block, with parameter
// values and automation delivered through the process call's queues.
#pragma once

#include "tools/host/AudioFile.h"
#include "tools/host/Breakpoints.h"
#include "tools/host/PluginInstance.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vst3host {

struct ParameterSetting
{
  const ParameterRecord* param = nullptr;
  double normalized = 0.0;
};

// Breakpoints (frame, normalized value), frames ascending. Between two
// breakpoints the value moves linearly; before the first and after the last
// it holds.
struct AutomationLane
{
  const ParameterRecord* param = nullptr;
  Breakpoints points;

  double ValueAt(int64_t frame) const;
};

struct RenderOptions
{
  int blockSize = 512;
  bool use64Bit = false;
  std::vector<ParameterSetting> settings;
  std::vector<AutomationLane> lanes;
  // Called now and then with the part done, 0 to 1.
  std::function<void(double)> progress;
  // When set, receives the seconds spent inside the process calls alone.
  double* processSeconds = nullptr;
};

// Renders `input` (one channel or more, at its own rate) through the
// instance. The output has the input's length and channel count; a latency
// the plug-in reports is compensated.
bool RenderAudio(PluginInstance& plugin, const AudioData& input, const RenderOptions& options, AudioData* output,
                 std::string* error);

// Hands the values to the controller and to the processor (one empty
// process call), so that a state saved afterwards holds them.
bool ApplySettings(PluginInstance& plugin, const std::vector<ParameterSetting>& settings, std::string* error);

}  // namespace vst3host
