// What a lane set's file defines: the set, the instruction set it is named
// after, whether the CPU runs it, and its entry points. The file is built for
// the baseline (its checks run on any CPU); the entry points it names are
// built for the set's instruction set. LaneSet.cpp lists the tables the build
// holds.
#pragma once

#include "dsp/LaneForms.h"
#include "dsp/LaneSet.h"

struct LaneSetTable
{
  LaneSet set;
  const char* name;
  // Whether this CPU and operating system run the set's code. Asked once per
  // process, however many threads make instances at once.
  bool (*runsHere)();
  // Whether BestLaneSet may take the set without being asked (a set that
  // slows the rest of the core may leave that to ChooseLaneSet); nullptr:
  // wherever it runs.
  bool (*takenByItself)();
  LaneForms forms;
};

// The tables, one per file; LaneSet.cpp lists those the build holds.
extern const LaneSetTable kTwoLaneTable;
extern const LaneSetTable kAvx2Table;
extern const LaneSetTable kAvx512Table;
