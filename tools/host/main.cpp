// vst3host: a command-line VST 3 host. Lists a module's classes and
// parameters, renders audio files through a plug-in and saves its state.
#include "tools/host/CommandLine.h"
#include "tools/host/Commands.h"

#include <cstdio>

int main(int argc, char** argv)
{
  vst3host::HostOptions options;
  std::string error;
  if (!vst3host::ParseCommandLine(argc, argv, &options, &error))
  {
    std::fprintf(stderr, "vst3host: error: %s\n(vst3host --help shows the usage)\n", error.c_str());
    return vst3host::kExitUsage;
  }
  return vst3host::RunCommand(options);
}
