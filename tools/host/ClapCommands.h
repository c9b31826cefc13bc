// The host's commands for a CLAP module (list, render, save-preset, bench),
// chosen by the module file's ".clap" ending. Each prints its own error
// message and answers the process exit code.
#pragma once

#include <string>

#include "tools/host/CommandLine.h"

namespace vst3host {

bool IsClapModule(const std::string& path);
int RunClapCommand(const HostOptions& options);

}  // namespace vst3host
