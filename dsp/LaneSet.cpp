/*
 * Finds lane sets in a table list fixed at build time and picks one by calling the tables' own CPU
 * checks. A requested set that cannot run here gives way to the best one. The only state that
 * changes is one atomic holding the request.
 */
#include "dsp/LaneSet.h"

#include <atomic>
#include <iterator>

#include "dsp/LaneSetTable.h"

namespace {

// Every lane set this build holds, the slowest first: one line per set.
const LaneSetTable* const kBuiltTables[] = {
    &kTwoLaneTable,
#if VARNOK_AVX2
    &kAvx2Table,
#endif
#if VARNOK_AVX512
    &kAvx512Table,
#endif
};

// The set ChooseLaneSet asked for, or -1 for the best one.
std::atomic<int> chosenSet{-1};

const LaneSetTable* TableOf(LaneSet set)
{
  for (const LaneSetTable* table : kBuiltTables)
    if (table->set == set) return table;
  return nullptr;
}

}  // namespace

const char* LaneSetName(LaneSet set)
{
  const LaneSetTable* table = TableOf(set);
  return table ? table->name : "none";
}

bool LaneSetRuns(LaneSet set)
{
  const LaneSetTable* table = TableOf(set);
  return table && table->runsHere();
}

LaneSet BestLaneSet()
{
  // Index 0 is the unasked fallback. With AVX-512 but no VBMI2, runsHere passes, takenByItself
  // fails, and the next table down is tried.
  for (int i = int(std::size(kBuiltTables)) - 1; i > 0; --i)
  {
    const LaneSetTable& table = *kBuiltTables[i];
    if (table.runsHere() && (!table.takenByItself || table.takenByItself())) return table.set;
  }
  return kBuiltTables[0]->set;
}

const LaneForms& LaneFormsOf(LaneSet set)
{
  // Not null: either LaneSetRuns found the table, or BestLaneSet took the set from kBuiltTables.
  const LaneSetTable* table = TableOf(LaneSetRuns(set) ? set : BestLaneSet());
  return table->forms;
}

LaneSet LaneSetForNewInstances()
{
  // Loaded once, so the set checked is the set returned even if another thread stores meanwhile.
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
