// The host's log (the extension "clap.log" of CLAP 1.1). The header set the
// build uses (CLAP 1.1.1 as Debian's dpf-source ships it) leaves ext/log.h
// out, so its few ABI lines are declared here, as the CLAP 1.1 ABI defines
// them.
#pragma once

#include <clap/host.h>

#include <cstdint>

static constexpr const char kClapExtLog[] = "clap.log";

enum : int32_t
{
  kClapLogDebug = 0,
  kClapLogInfo = 1,
  kClapLogWarning = 2,
  kClapLogError = 3,
  kClapLogFatal = 4,
};

extern "C" {
struct clap_host_log
{
  void(CLAP_ABI* log)(const clap_host_t* host, int32_t severity, const char* msg);
};
}
