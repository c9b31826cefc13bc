// The vst3host command line, parsed into options before any plug-in is
// loaded. Parameter titles are resolved later, against the loaded plug-in.
#pragma once

#include "tools/host/AudioFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vst3host {

struct ParameterArg
{
  std::string key;  // a title, or "#ID"
  double value = 0.0;
  bool normalized = false;
};

struct AutomationArg
{
  std::string key;
  bool normalized = false;
  std::vector<std::pair<double, double>> points;  // (seconds, value), seconds ascending
};

enum class ProgressMode
{
  kAuto,  // on for inputs longer than ten seconds
  kOn,
  kOff,
};

struct HostOptions
{
  std::string command;  // "list", "render", "save-preset", "bench", "cost", "check" or "help"
  std::string bundle;
  std::string input;
  std::string output;
  std::string className;
  std::string presetIn;
  std::string presetOut;
  std::vector<ParameterArg> parameters;
  std::vector<AutomationArg> automation;
  int blockSize = 512;
  int64_t frames = 2880000;  // bench: 60 s at 48 kHz
  int rounds = 5;            // cost: rounds of every case, the best counts
  int bits = 32;
  SampleEncoding encoding = SampleEncoding::kDefault;
  bool hostBypass = false;
  ProgressMode progress = ProgressMode::kAuto;
};

bool ParseCommandLine(int argc, const char* const* argv, HostOptions* options, std::string* error);

const char* UsageText();

}  // namespace vst3host
