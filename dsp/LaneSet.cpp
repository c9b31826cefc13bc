#include "dsp/LaneSet.h"

#include <cstdlib>
#include <initializer_list>

namespace {

bool SameIgnoringCase(const char* a, const char* b)
{
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

}  // namespace

const char* LaneSetName(LaneSet set)
{
  switch (set)
  {
    case LaneSet::kScalar: return "scalar";
    case LaneSet::kSse2: return "SSE2";
    case LaneSet::kAvx2: return "AVX2";
  }
  return "scalar";
}

bool LaneSetRuns(LaneSet set)
{
  switch (set)
  {
    case LaneSet::kScalar: return !VARNOK_SIMD;
    case LaneSet::kSse2: return VARNOK_SIMD;
    case LaneSet::kAvx2:
#if VARNOK_AVX2
    {
      // Asked once, however many threads make instances at once. The answer
      // also says whether the operating system keeps the AVX registers.
      static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
      }();
      return runs;
    }
#else
      return false;
#endif
  }
  return false;
}

LaneSet BestLaneSet()
{
  for (LaneSet set : {LaneSet::kAvx2, LaneSet::kSse2})
    if (LaneSetRuns(set)) return set;
  return LaneSet::kScalar;
}

LaneSet LaneSetFromEnvironment()
{
  const char* requested = std::getenv("VARNOK_LANES");
  if (requested)
    for (LaneSet set : {LaneSet::kScalar, LaneSet::kSse2, LaneSet::kAvx2})
      if (SameIgnoringCase(requested, LaneSetName(set)) && LaneSetRuns(set)) return set;
  return BestLaneSet();
}
