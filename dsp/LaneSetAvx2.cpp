// The four-lane set (AVX2): the filter bank, the 1x shaper and the 16x
// cascade built for AVX2 (FilterBankAvx2.cpp, ShaperAvx2.cpp,
// halfband/Cascade16xAvx2.cpp). This file is built for the baseline: it only
// asks the CPU and names the entry points.
#include "dsp/FilterBankAvx2.h"
#include "dsp/LaneSetTable.h"
#include "dsp/ShaperAvx2.h"
#include "dsp/halfband/Cascade16xAvx2.h"

namespace {

// The CPU's answer also says whether the operating system keeps the AVX
// registers' state.
bool Avx2RunsHere()
{
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return runs;
}

}  // namespace

constinit const LaneSetTable kAvx2Table = {
    LaneSet::kAvx2,
    "AVX2",
    Avx2RunsHere,
    nullptr,
    {ProcessFilterBankRunAvx2, ProcessHeldFilterBankRunAvx2, ShapeFramesAvx2, halfband::RunShapedCascade16xAvx2}};
