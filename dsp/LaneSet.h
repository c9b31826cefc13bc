// The instruction sets the chain's lane code can run on, and which one an
// instance uses: chosen once, when the instance is made, from what the build
// holds and what the CPU offers. Every set gives the same digits (the tests
// compare each with the reference loop); only the speed differs.
#pragma once

enum class LaneSet
{
  kScalar,  // plain doubles (a build without SIMD lanes)
  kSse2,    // two doubles per register: the baseline of x86-64
  kAvx2     // four doubles per register, where the CPU has AVX2
};

// "scalar", "SSE2" or "AVX2".
const char* LaneSetName(LaneSet set);

// Whether this build holds the set's code and this CPU can run it.
bool LaneSetRuns(LaneSet set);

// The fastest set that runs here.
LaneSet BestLaneSet();

// The set named by the environment variable VARNOK_LANES ("scalar", "sse2"
// or "avx2", any case) when it runs here, else BestLaneSet(): lets tests and
// benchmarks run each set the machine can execute. A name that is unknown or
// does not run here is ignored.
LaneSet LaneSetFromEnvironment();
