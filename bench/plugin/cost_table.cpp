// The cost table: thread CPU time inside the process call for 60 s of stereo
// audio at 48 kHz in 512-frame blocks (32-bit host buffers), best of five
// rounds that interleave every case, for the module's chain on each lane set
// this build holds and the CPU runs, and for the per-sample reference loop.
// Beside them, the four pow and two tan calls an automated frame needs, timed
// on their own over the same number of frames, so that the automated cases
// split into those calls and the rest.
//
// Writes one line per row, "kind|case|path|seconds|reference seconds|audio
// seconds" (a "case" row per case and lane set, a "picks" row naming the set
// an instance takes by itself), to the file named by its argument (stdout
// without one); see scripts/cost_table.py.
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/plugin/CostCases.h"
#include "dsp/LaneSet.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "tests/framework/vst3/FakeHost.h"
#include "tests/oracle/ReferenceVARNOK.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using namespace cost_cases;
constexpr int kRounds = 5;

double ThreadSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One 60 s run of a case on a fresh instance; the thread CPU time spent in
// its process calls. path receives the chain's lane path.
double RunCase(VARNOK* plug, const Case& c, const std::vector<float>& noise, const char** path)
{
  fakehost::HostApp app;
  plug->initialize(&app);
  plug->activateBus(kAudio, kInput, 0, true);
  plug->activateBus(kAudio, kOutput, 0, true);
  ProcessSetup setup = fakehost::MakeSetup(kRate, kFrames, kSample32);
  plug->setupProcessing(setup);
  plug->setActive(true);
  if (path) *path = plug->LanePath();

  fakehost::Block<float> block(kFrames);
  float* in[2] = {block.in[0].data(), block.in[1].data()};
  fakehost::ParamChanges first, moving;
  first.Add(VARNOK::kOversampling, {c.oversampled ? 1.0 : 0.0});
  first.Add(VARNOK::kBoost, {kFirstBoost});
  auto& boost = moving.Add(VARNOK::kBoost, {0.0, 0.0});
  auto& freq = moving.Add(VARNOK::kFrequency, {0.0, 0.0});
  auto& out = moving.Add(VARNOK::kOutput, {0.0, 0.0});

  double seconds = 0.0;
  for (int n = 0; n < kBlocks; ++n)
  {
    if (c.input == Input::kNoise)
    {
      // The block's buffers point into the pool: no copy between calls.
      const float* pair = noise.data() + size_t(n % kNoiseBlocks) * kFrames * 2;
      block.inPtrs[0] = const_cast<float*>(pair);
      block.inPtrs[1] = const_cast<float*>(pair + kFrames);
    }
    else
    {
      block.inPtrs[0] = in[0];
      block.inPtrs[1] = in[1];
    }
    if (n == 0)
      block.data.inputParameterChanges = &first;
    else if (c.automated)
    {
      const MovingValues v = MovingValuesAt(n);
      for (int p = 0; p < 2; ++p)
      {
        boost.points[size_t(p)].second = v.boost[p];
        freq.points[size_t(p)].second = v.frequency[p];
        out.points[size_t(p)].second = v.output[p];
      }
      block.data.inputParameterChanges = &moving;
    }
    else
      block.data.inputParameterChanges = nullptr;
    const double start = ThreadSeconds();
    plug->process(block.data);
    seconds += ThreadSeconds() - start;
  }

  plug->setActive(false);
  plug->terminate();
  plug->release();
  return seconds;
}

// The C library calls of 60 s of automated frames on their own: per frame
// the two drive gains and the two bank gain targets (pow) and the two corner
// tangents, on arguments that glide as the smoothed values do.
double RunLibmCalls()
{
  volatile double sink = 0.0;
  const double piOverRate = 3.141592653589793 / kRate;
  double boost = -16.0, frequency = 60.0, sum = 0.0;
  const double start = ThreadSeconds();
  for (int n = 0; n < kBlocks * kFrames; ++n)
  {
    boost += 1e-5;
    frequency += 4e-5;
    sum += std::pow(10.0, (boost / 10.0) / 20.0) + std::pow(10.0, ((boost + 1e-9) / 10.0) / 20.0);
    sum += std::pow(10.0, boost * 0.05) + std::pow(10.0, (boost + 1e-9) * 0.05);
    sum += std::tan(frequency * piOverRate) + std::tan((frequency + 1e-7) * piOverRate);
  }
  const double seconds = ThreadSeconds() - start;
  sink = sum;
  (void)sink;
  return seconds;
}

// A module instance on `set`: the choice holds only while it is made.
VARNOK* MakePlugOn(LaneSet set)
{
  ChooseLaneSet(set);
  VARNOK* plug = MakePlug();
  ChooseBestLaneSet();
  return plug;
}

}  // namespace

int main(int argc, char** argv)
{
  FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
  if (!out)
  {
    std::fprintf(stderr, "varnok_cost_table: cannot write %s\n", argv[1]);
    return 1;
  }
  const std::vector<float> noise = NoisePool();
  std::vector<LaneSet> sets;
  for (LaneSet set : kAllLaneSets)
    if (LaneSetRuns(set)) sets.push_back(set);
  // The path an instance made without a choice takes: marked in the table.
  VARNOK* unchosen = MakePlug();
  const char* picked = unchosen->LanePath();
  unchosen->release();
  const size_t numSets = sets.size();
  std::vector<double> best(kNumCases * numSets, 1e30), bestReference(kNumCases, 1e30);
  double bestLibm = 1e30;

  for (int round = 0; round < kRounds; ++round)
  {
    for (int i = 0; i < kNumCases; ++i)
    {
      for (size_t s = 0; s < numSets; ++s)
      {
        const char* path = nullptr;
        const double module = RunCase(MakePlugOn(sets[s]), kCases[i], noise, &path);
        if (std::strcmp(path, LaneSetName(sets[s])) != 0)
        {
          std::fprintf(stderr, "varnok_cost_table: asked for %s, the instance ran %s\n", LaneSetName(sets[s]), path);
          return 1;
        }
        if (module < best[i * numSets + s]) best[i * numSets + s] = module;
      }
      const double reference = RunCase(MakeReferencePlug(), kCases[i], noise, nullptr);
      if (reference < bestReference[i]) bestReference[i] = reference;
    }
    const double libm = RunLibmCalls();
    if (libm < bestLibm) bestLibm = libm;
    std::fprintf(stderr, "varnok_cost_table: round %d of %d done\n", round + 1, kRounds);
  }

  for (int i = 0; i < kNumCases; ++i)
    for (size_t s = 0; s < numSets; ++s)
      std::fprintf(out,
                   "case|%s|%s|%.6f|%.6f|%.1f\n",
                   kCases[i].name,
                   LaneSetName(sets[s]),
                   best[i * numSets + s],
                   bestReference[i],
                   kAudioSeconds);
  std::fprintf(out, "picks|the set an instance takes by itself|%s|-|-|-\n", picked);
  std::fprintf(out, "libm|four pow and two tan per frame|-|%.6f|-|%.1f\n", bestLibm, kAudioSeconds);
  if (out != stdout) std::fclose(out);
  return 0;
}
