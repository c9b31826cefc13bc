// The eight-lane set (AVX-512 F and DQ): the filter bank, the 1x shaper and
// the 16x cascade built for AVX-512 (FilterBankAvx512.cpp, ShaperAvx512.cpp,
// halfband/Cascade16xAvx512.cpp). This file is built for the baseline: it
// only asks the CPU and names the entry points.
#include "dsp/FilterBankAvx512.h"
#include "dsp/LaneSetTable.h"
#include "dsp/ShaperAvx512.h"
#include "dsp/halfband/Cascade16xAvx512.h"

namespace {

// The CPU's and the operating system's support (the ZMM and mask registers'
// state).
bool Avx512RunsHere()
{
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  }();
  return runs;
}

// The first CPUs with AVX-512 lower their clock while 512-bit arithmetic
// runs, for the whole core and for milliseconds after it, which would slow
// the host's other work on that core; those CPUs lack the VBMI2 extension
// that later ones (with no such drop worth the name) have. So the set is
// taken by itself only with VBMI2; tests and benchmarks can still choose it
// wherever it runs.
bool Avx512KeepsTheClock()
{
  static const bool keeps = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512vbmi2") != 0;
  }();
  return keeps;
}

}  // namespace

constinit const LaneSetTable kAvx512Table = {LaneSet::kAvx512,
                                             "AVX-512",
                                             Avx512RunsHere,
                                             Avx512KeepsTheClock,
                                             {ProcessFilterBankRunAvx512,
                                              ProcessHeldFilterBankRunAvx512,
                                              ShapeFramesAvx512,
                                              halfband::RunShapedCascade16xAvx512}};
