// What the build-time tools (varnok_imagegen, varnok_snapshot,
// varnok_moduleinfo) share: a command line of one folder, a failure told on
// stderr under the tool's name, and files written beside their target and
// renamed over it, so a build stopped halfway never leaves half a file that
// a later step, or a host, reads as whole.
#pragma once

#include <functional>
#include <string>

namespace BuildStep {

// Runs step(folder) for the one argument: 0 when it succeeds; 1, with
// "<tool>: <error>" on stderr, when it fails; 2, with the usage naming
// folderWhat, for any other command line.
int Main(int argc, char** argv, const char* tool, const char* folderWhat,
         const std::function<bool(const std::string& folder, std::string* error)>& step);

// write(partPath) fills a file beside path, which then replaces path. False,
// with nothing left behind, when writing or renaming fails.
bool WriteThenRename(const std::string& path, const std::function<bool(const std::string& partPath)>& write);

}  // namespace BuildStep
