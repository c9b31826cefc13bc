// A conformance suite run against a loaded bundle: the calls hosts and
// validators make to a module, each answer checked. One line per check,
// then "N passed, N failed".
#pragma once

#include "tools/host/CommandLine.h"

namespace vst3host {

// The exit code: kExitOk only when every check passed.
int RunConformance(const HostOptions& options);

}  // namespace vst3host
