// The host's commands. Each prints its own error message and answers the
// process exit code.
#pragma once

#include "tools/host/CommandLine.h"

#include <string>

namespace vst3host {

enum ExitCode
{
  kExitOk = 0,
  kExitFailure = 1,
  kExitUsage = 2,
};

int RunCommand(const HostOptions& options);

// The text in double quotes, as the listings print names and values.
std::string Quoted(const std::string& text);

}  // namespace vst3host
