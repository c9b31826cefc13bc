// Streaming audio through a CLAP plug-in block by block, its parameter
// values delivered as time-stamped events: --set values at the first frame,
// automation at the start of each block and at every breakpoint inside it,
// at the breakpoint's frame.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/host/AudioFile.h"
#include "tools/host/Breakpoints.h"
#include "tools/host/ClapPlugin.h"

namespace vst3host {

struct ClapSetting
{
  const ClapParamRecord* param = nullptr;
  double value = 0.0;  // plain
};

// Breakpoints (frame, plain value), frames ascending; linear in between.
struct ClapLane
{
  const ClapParamRecord* param = nullptr;
  Breakpoints points;

  double ValueAt(int64_t frame) const;
};

struct ClapRenderOptions
{
  int blockSize = 512;
  bool use64Bit = false;
  std::vector<ClapSetting> settings;
  std::vector<ClapLane> lanes;
  double* processSeconds = nullptr;
};

// The output has the input's length and channels; a reported latency is
// compensated. The plug-in's main ports must have the input's channels.
bool RenderClap(ClapPlugin& plugin, const AudioData& input, const ClapRenderOptions& options, AudioData* output,
                std::string* error);

// Hands the values to the plug-in outside processing (params.flush), so
// that a state saved afterwards holds them.
bool FlushClapSettings(ClapPlugin& plugin, const std::vector<ClapSetting>& settings, std::string* error);

}  // namespace vst3host
