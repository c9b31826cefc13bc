/*
 * Reads the calling thread's CPU clock and joins seconds and nanoseconds.
 */
#include "tools/host/ThreadClock.h"

#include <time.h>

namespace vst3host {

double ThreadCpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

}  // namespace vst3host
