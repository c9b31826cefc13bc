// vst3host cost: the cost table's cases (bench/plugin/CostCases.h) through a
// built module, as a host runs it: for each case the thread CPU time spent
// inside the process calls, best of the rounds (which interleave the cases),
// each on a fresh instance, over --frames of audio (60 s by default). Prints
// "case|<name>|<seconds>|<audio seconds>" per case.
#pragma once

#include "tools/host/CommandLine.h"

namespace vst3host {

int RunCost(const HostOptions& options);

}  // namespace vst3host
