// The lane sets the chain's block code can run on, and which one an instance
// uses: chosen once, when the instance is made, from what the build holds and
// what the CPU offers. Every set gives the same digits (the tests compare each
// with the reference loop); only the speed differs. Each set is one table of
// entry points (LaneForms.h, LaneSetTable.h) in its own file.
#pragma once

#include "dsp/LaneForms.h"

enum class LaneSet
{
  kTwoLanes,  // StereoLanes: both channels in one pair of lanes, on any CPU the build targets
  kAvx2,      // four doubles per register, where the CPU has AVX2
  kAvx512     // eight doubles per register, where the CPU has AVX-512 F and DQ
};

// Every set, the slowest first.
inline constexpr LaneSet kAllLaneSets[] = {LaneSet::kTwoLanes, LaneSet::kAvx2, LaneSet::kAvx512};

// The instruction set the lane set's code uses: "SSE2", "NEON", "AVX2", "AVX-512",
// "scalar" (two lanes as plain doubles), ...; "none" for a set this build
// does not hold.
const char* LaneSetName(LaneSet set);

// Whether this build holds the set's code and this CPU can run it.
bool LaneSetRuns(LaneSet set);

// The fastest set that runs here and may be taken without being asked for.
LaneSet BestLaneSet();

// The set's entry points; those of BestLaneSet() where the set does not run.
const LaneForms& LaneFormsOf(LaneSet set);

// The set a new instance takes: the one chosen with ChooseLaneSet when it
// runs here, else BestLaneSet(). Nothing outside the process picks it.
LaneSet LaneSetForNewInstances();

// Lets tests and benchmarks run each set the machine can execute side by
// side: instances made from now on take `set` (when it runs here);
// ChooseBestLaneSet() undoes it. Safe from any thread.
void ChooseLaneSet(LaneSet set);
void ChooseBestLaneSet();
