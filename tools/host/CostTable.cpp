/*
 * Measures what a built plug-in costs in thread CPU time, case by case. RunCost loads the module
 * once, picks the effect class and, in every round, hands each case to RunCase, which builds its
 * own instance and session and runs the blocks in order. Results go to stdout only after the last
 * round, so a failed case ends the run with a message on stderr and no partial table.
 */
#include "tools/host/CostTable.h"

#include "bench/plugin/CostCases.h"
#include "tools/host/Commands.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/PluginModule.h"
#include "tools/host/ProcessSession.h"
#include "tools/host/ThreadClock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vst3host {

using namespace cost_cases;

namespace {

struct CaseParameters
{
  ParamID oversampling, boost, frequency, output;
};

// The order of the titles, of the records and of the fields in CaseParameters must agree, since
// the ids are assigned by position. When a title is not found, *ids stays unwritten.
bool FindCaseParameters(const PluginInstance& plugin, CaseParameters* ids, std::string* error)
{
  const ParameterRecord* records[4] = {};
  const char* titles[4] = {"Oversampling", "Boost", "Frequency", "Output"};
  for (int i = 0; i < 4; ++i)
    if (!(records[i] = plugin.FindParameter(titles[i], error))) return false;
  *ids = {records[0]->info.id, records[1]->info.id, records[2]->info.id, records[3]->info.id};
  return true;
}

// One run of a case over `blocks` blocks on a fresh instance: the thread CPU
// seconds spent inside its process calls, or a negative value on failure.
double RunCase(PluginModule& module, const ClassRecord& record, const Case& c, int blocks,
               const std::vector<float>& noise, std::string* error)
{
  PluginInstance plugin;
  CaseParameters ids;
  // Two channels, because the noise copy below fills inputs 0 and 1.
  if (!plugin.Create(module, record, error) || !plugin.ConfigureBuses(2, error) ||
      !FindCaseParameters(plugin, &ids, error))
    return -1.0;
  // Declared after the plug-in, so it is destroyed first, on the early returns too.
  ProcessSession session(plugin, 4);
  if (!session.Begin(kRate, kFrames, false, error)) return -1.0;
  double seconds = 0.0;
  for (int n = 0; n < blocks; ++n)
  {
    if (c.input == Input::kNoise)
    {
      // Each pool block holds kFrames samples for one channel, then kFrames for the other. The
      // pool repeats: block kNoiseBlocks reads from offset 0 again.
      const float* pair = noise.data() + size_t(n % kNoiseBlocks) * kFrames * 2;
      std::memcpy(session.InputFloat(0), pair, sizeof(float) * kFrames);
      std::memcpy(session.InputFloat(1), pair + kFrames, sizeof(float) * kFrames);
    }
    ParameterChanges& changes = session.Changes();
    changes.Clear();
    bool withChanges = false;
    // Block 0 carries the fixed starting values in every case, so automated movement begins at
    // block 1.
    if (n == 0)
    {
      changes.AddPoint(ids.oversampling, 0, c.oversampled ? 1.0 : 0.0);
      changes.AddPoint(ids.boost, 0, kFirstBoost);
      withChanges = true;
    }
    else if (c.automated)
    {
      const MovingValues v = MovingValuesAt(n);
      for (int p = 0; p < 2; ++p)
      {
        changes.AddPoint(ids.boost, p, v.boost[p]);
        changes.AddPoint(ids.frequency, p, v.frequency[p]);
        changes.AddPoint(ids.output, p, v.output[p]);
      }
      withChanges = true;
    }
    // The clock is read right around Process, which keeps the noise copy and the queue filling out
    // of the sum.
    const double start = ThreadCpuSeconds();
    const bool processed = session.Process(kFrames, int64_t(n) * kFrames, error, withChanges);
    seconds += ThreadCpuSeconds() - start;
    if (!processed) return -1.0;
  }
  session.End();
  return seconds;
}

}  // namespace

int RunCost(const HostOptions& options)
{
  std::string error;
  PluginModule module;
  if (!module.Load(options.bundle, &error))
  {
    std::fprintf(stderr, "vst3host: error: %s\n", error.c_str());
    return kExitFailure;
  }
  const ClassRecord* record = module.FindAudioEffect(options.className, &error);
  if (!record)
  {
    std::fprintf(stderr, "vst3host: error: %s\n", error.c_str());
    return kExitFailure;
  }
  const std::vector<float> noise = NoisePool();
  // --frames, in whole blocks (60 s by default, as in the cost table).
  const int blocks = static_cast<int>(std::max<int64_t>(1, options.frames / kFrames));
  // Taken from the blocks really run: the division drops a partial block, and a request shorter
  // than one block still runs one.
  const double audioSeconds = blocks * kFrames / kRate;
  // A start value above any real time, replaced by the first result, so at least one round is
  // needed.
  std::vector<double> best(kNumCases, 1e30);
  for (int round = 0; round < options.rounds; ++round)
  {
    for (int i = 0; i < kNumCases; ++i)
    {
      const double seconds = RunCase(module, *record, kCases[i], blocks, noise, &error);
      if (seconds < 0.0)
      {
        std::fprintf(stderr, "vst3host: error: %s: %s\n", kCases[i].name, error.c_str());
        return kExitFailure;
      }
      if (seconds < best[size_t(i)]) best[size_t(i)] = seconds;
    }
  }
  for (int i = 0; i < kNumCases; ++i) std::printf("case|%s|%.6f|%.1f\n", kCases[i].name, best[size_t(i)], audioSeconds);
  return kExitOk;
}

}  // namespace vst3host
