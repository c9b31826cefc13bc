// The whole plug-in's process call at 48 kHz stereo in 512-frame blocks, for
// the module's chain and for the per-sample reference loop side by side:
// Oversampling off and on, parameters static or every parameter automated in
// every block, 32- and 64-bit host buffers, and the silence tail after loud
// input; the module's chain also on each instruction set forced (ModuleSSE2,
// ModuleAVX2). The realtime_x counter is audio time processed per second of the
// thread's CPU time.
#include <benchmark/benchmark.h>

#include <cmath>

#include "dsp/LaneSet.h"

#include "framework/BundleRegistry.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "tests/oracle/ReferenceVARNOK.h"
#include "tests/framework/vst3/FakeHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 512;
// Silence-tail case: this much loud input before each timed stretch of silence.
constexpr int kTailBlocks = 94;  // about one second

enum Signal
{
  kSteady = 0,  // a 55 Hz sine, steady state
  kTail = 1     // silence right after a second of loud input
};

template <typename Sample>
void Run(benchmark::State& state, VARNOK* plug)
{
  const bool oversampling = state.range(0) != 0;
  const bool automated = state.range(1) != 0;
  const Signal signal = Signal(state.range(3));

  fakehost::HostApp app;
  state.counters["editor"] = plug->GetGUI() ? 1 : 0;
  plug->initialize(&app);
  plug->activateBus(kAudio, kInput, 0, true);
  plug->activateBus(kAudio, kOutput, 0, true);
  ProcessSetup setup = fakehost::MakeSetup(kRate, kFrames, sizeof(Sample) == 8 ? kSample64 : kSample32);
  plug->setupProcessing(setup);
  plug->setActive(true);

  fakehost::Block<Sample> block(kFrames), loud(kFrames), silence(kFrames);
  for (int i = 0; i < kFrames; ++i)
  {
    const double s = std::sin(2.0 * 3.141592653589793 * 55.0 * i / kRate);
    block.in[0][size_t(i)] = block.in[1][size_t(i)] = Sample(0.3 * s);
    loud.in[0][size_t(i)] = loud.in[1][size_t(i)] = Sample(20.0 * s);
  }
  fakehost::ParamChanges statics;
  statics.Add(VARNOK::kOversampling, {oversampling ? 1.0 : 0.0});
  statics.Add(VARNOK::kBoost, {0.6});
  block.data.inputParameterChanges = &statics;
  plug->process(block.data);
  // Long enough for the smoothers to come to rest under static parameters.
  block.data.inputParameterChanges = nullptr;
  for (int n = 0; n < 400; ++n) plug->process(block.data);

  // Per-block automation: every plug-in parameter gets a queue whose last
  // point moves a little each block (Oversampling keeps its value).
  fakehost::ParamChanges moving;
  auto& boost = moving.Add(VARNOK::kBoost, {0.2, 0.6});
  auto& freq = moving.Add(VARNOK::kFrequency, {0.0, 0.5});
  auto& out = moving.Add(VARNOK::kOutput, {0.4, 0.5});
  moving.Add(VARNOK::kOversampling, {oversampling ? 1.0 : 0.0});
  moving.Add(VARNOK::kBypass, {1.0});
  block.data.inputParameterChanges = automated ? &moving : nullptr;

  long n = 0;
  long timedBlocks = 0;
  for (auto _ : state)
  {
    if (signal == kTail)
    {
      state.PauseTiming();
      for (int k = 0; k < kTailBlocks; ++k) plug->process(loud.data);
      state.ResumeTiming();
      for (int k = 0; k < kTailBlocks; ++k) plug->process(silence.data);
      benchmark::DoNotOptimize(silence.out[0][0]);
      timedBlocks += kTailBlocks;
      continue;
    }
    if (automated)
    {
      boost.points.back().second = 0.5 + 0.4 * std::sin(0.01 * double(n));
      freq.points.back().second = double(n % 7) / 6.0;
      out.points.back().second = 0.5 + 0.1 * std::sin(0.02 * double(n));
    }
    plug->process(block.data);
    benchmark::DoNotOptimize(block.out[0][0]);
    ++n;
    ++timedBlocks;
  }

  const double audioSeconds = double(timedBlocks) * kFrames / kRate;
  state.counters["realtime_x"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(timedBlocks * kFrames);

  plug->setActive(false);
  plug->terminate();
  plug->release();
}

template <class Make>
void Process(benchmark::State& state, Make make)
{
  // With the built bundle's pictures the plug-in has its editor, as in a
  // host, so automation also reaches the controls.
  RegisterBundle(kVARNOKBundleID, VARNOK_BUNDLE_PATH);
  VARNOK* plug = make();
  if (!plug)
  {
    state.SkipWithError("no plug-in object");
    return;
  }
  if (state.range(2) == 64)
    Run<double>(state, plug);
  else
    Run<float>(state, plug);
}

// The module's chain on the instruction set it picks (its label names it),
// and on each set forced, side by side in the same run.
void Module(benchmark::State& state)
{
  Process(state, [&state] {
    VARNOK* plug = MakePlug();
    if (plug) state.SetLabel(plug->LanePath());
    return plug;
  });
}

template <LaneSet lanes>
void ModuleOn(benchmark::State& state)
{
  if (!LaneSetRuns(lanes))
  {
    state.SkipWithError("this instruction set does not run here");
    return;
  }
  Process(state, [&state] {
    ChooseLaneSet(lanes);
    VARNOK* plug = MakePlug();
    ChooseBestLaneSet();
    if (plug) state.SetLabel(plug->LanePath());
    return plug;
  });
}

void Reference(benchmark::State& state)
{
  Process(state, [] { return static_cast<VARNOK*>(MakeReferencePlug()); });
}

void Cases(benchmark::internal::Benchmark* b)
{
  b->ArgNames({"oversampling", "automated", "bits", "tail"});
  for (int bits : {32, 64})
    for (int oversampling : {0, 1})
      for (int automated : {0, 1}) b->Args({oversampling, automated, bits, kSteady});
  for (int oversampling : {0, 1}) b->Args({oversampling, 0, 32, kTail});
  b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(Module)->Apply(Cases);
BENCHMARK(Reference)->Apply(Cases);
BENCHMARK_TEMPLATE(ModuleOn, LaneSet::kTwoLanes)->Name("ModuleTwoLanes")->Apply(Cases);
BENCHMARK_TEMPLATE(ModuleOn, LaneSet::kAvx2)->Name("ModuleAVX2")->Apply(Cases);
BENCHMARK_TEMPLATE(ModuleOn, LaneSet::kAvx512)->Name("ModuleAVX512")->Apply(Cases);

BENCHMARK_MAIN();
