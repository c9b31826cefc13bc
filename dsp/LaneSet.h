// The instruction sets the chain's lane code can run on, and which one an
// instance uses: chosen once, when the instance is made, from what the build
// holds and what the CPU offers. Every set gives the same digits (the tests
// compare each with the reference loop); only the speed differs.
#pragma once

enum class LaneSet
{
  kScalar,  // plain doubles (a build without SIMD lanes)
  kSse2,    // two doubles per register: the baseline of x86-64
  kAvx2,    // four doubles per register, where the CPU has AVX2
  kAvx512   // eight doubles per register (the filter bank, the 16x cascade and
            // the 1x shaper), where the CPU has AVX-512 F and DQ
};

// Every set, the slowest first.
inline constexpr LaneSet kAllLaneSets[] = {LaneSet::kScalar, LaneSet::kSse2, LaneSet::kAvx2, LaneSet::kAvx512};

// Whether the set may run the AVX2 forms: the AVX2 set, and the AVX-512 set
// for a block it has no wider form of (today it has its own filter bank, 1x
// shaper and 16x cascade, picked before these).
constexpr bool UsesAvx2Forms(LaneSet set)
{
  return set == LaneSet::kAvx2 || set == LaneSet::kAvx512;
}

// "scalar", "SSE2", "AVX2" or "AVX-512".
const char* LaneSetName(LaneSet set);

// Whether this build holds the set's code and this CPU can run it.
bool LaneSetRuns(LaneSet set);

// The fastest set that runs here; AVX-512 only on a CPU that keeps its clock
// while it runs (one with AVX-512 VBMI2).
LaneSet BestLaneSet();

// The set a new instance takes: the one chosen with ChooseLaneSet when it
// runs here, else BestLaneSet(). Nothing outside the process picks it.
LaneSet LaneSetForNewInstances();

// Lets tests and benchmarks run each set the machine can execute side by
// side: instances made from now on take `set` (when it runs here);
// ChooseBestLaneSet() undoes it. Safe from any thread.
void ChooseLaneSet(LaneSet set);
void ChooseBestLaneSet();
