// The CPU time the calling thread has used, for timing process calls the
// way the cost table does (time spent waiting or preempted is not counted).
#pragma once

namespace vst3host {

// Seconds; only differences mean anything.
double ThreadCpuSeconds();

}  // namespace vst3host
