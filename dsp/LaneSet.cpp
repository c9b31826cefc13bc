#include "dsp/LaneSet.h"

#include <atomic>
#include <initializer_list>

namespace {

// The set ChooseLaneSet asked for, or -1 for the best one.
std::atomic<int> chosenSet{-1};

}  // namespace

const char* LaneSetName(LaneSet set)
{
  switch (set)
  {
    case LaneSet::kScalar: return "scalar";
    case LaneSet::kSse2: return "SSE2";
    case LaneSet::kAvx2: return "AVX2";
    case LaneSet::kAvx512: return "AVX-512";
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
    case LaneSet::kAvx512:
#if VARNOK_AVX512
    {
      // The CPU's and the operating system's support (the ZMM and mask
      // registers' state), as for AVX2.
      static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512dq");
      }();
      return runs;
    }
#else
      return false;
#endif
  }
  return false;
}

// The first CPUs with AVX-512 lower their clock while 512-bit arithmetic
// runs, for the whole core and for milliseconds after it, which would slow
// the host's other work on that core; those CPUs lack the VBMI2 extension
// that later ones (with no such drop worth the name) have. So the AVX-512
// set is taken by itself only with VBMI2; tests and benchmarks can still
// choose it wherever it runs.
namespace {
bool Avx512Preferred()
{
#if VARNOK_AVX512
  static const bool preferred = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512vbmi2") != 0;
  }();
  return preferred && LaneSetRuns(LaneSet::kAvx512);
#else
  return false;
#endif
}
}  // namespace

LaneSet BestLaneSet()
{
  if (Avx512Preferred()) return LaneSet::kAvx512;
  for (LaneSet set : {LaneSet::kAvx2, LaneSet::kSse2})
    if (LaneSetRuns(set)) return set;
  return LaneSet::kScalar;
}

LaneSet LaneSetForNewInstances()
{
  const int chosen = chosenSet.load(std::memory_order_relaxed);
  if (chosen >= 0 && LaneSetRuns(static_cast<LaneSet>(chosen))) return static_cast<LaneSet>(chosen);
  return BestLaneSet();
}

void ChooseLaneSet(LaneSet set)
{
  chosenSet.store(static_cast<int>(set), std::memory_order_relaxed);
}

void ChooseBestLaneSet()
{
  chosenSet.store(-1, std::memory_order_relaxed);
}
