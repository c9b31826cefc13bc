// The whole plug-in's process call at 48 kHz stereo in 512-frame blocks
// (32-bit host buffers, as most hosts use), Oversampling off and on, with
// static parameters or every parameter automated in every block. The
// real-time factor is audio time processed per second of wall time.
#include <benchmark/benchmark.h>

#include <cmath>

#include "framework/BundleRegistry.h"
#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "tests/vst3/FakeHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 512;

void ProcessBlocks (benchmark::State& state)
{
	const bool oversampling = state.range (0) != 0;
	const bool automated = state.range (1) != 0;

	// With the built bundle's pictures the plug-in has its editor, as in a
	// host, so automation also reaches the controls.
	RegisterBundle (kVARNOKBundleID, VARNOK_BUNDLE_PATH);
	fakehost::HostApp app;
	VARNOK* plug = MakePlug ();
	state.counters["editor"] = plug->GetGUI () ? 1 : 0;
	plug->initialize (&app);
	plug->activateBus (kAudio, kInput, 0, true);
	plug->activateBus (kAudio, kOutput, 0, true);
	ProcessSetup setup = fakehost::MakeSetup (kRate, kFrames, kSample32);
	plug->setupProcessing (setup);
	plug->setActive (true);

	fakehost::Block<float> block (kFrames);
	for (int i = 0; i < kFrames; ++i)
	{
		block.in[0][size_t (i)] = 0.3f * std::sin (2.0f * 3.14159265f * 55.0f * float (i) / 48000.0f);
		block.in[1][size_t (i)] = block.in[0][size_t (i)];
	}
	fakehost::ParamChanges statics;
	statics.Add (VARNOK::kOversampling, {oversampling ? 1.0 : 0.0});
	statics.Add (VARNOK::kBoost, {0.6});
	block.data.inputParameterChanges = &statics;
	plug->process (block.data);

	// Per-block automation: every plug-in parameter gets a queue whose last
	// point moves a little each block (Oversampling keeps its value).
	fakehost::ParamChanges moving;
	auto& boost = moving.Add (VARNOK::kBoost, {0.2, 0.6});
	auto& freq = moving.Add (VARNOK::kFrequency, {0.0, 0.5});
	auto& out = moving.Add (VARNOK::kOutput, {0.4, 0.5});
	moving.Add (VARNOK::kOversampling, {oversampling ? 1.0 : 0.0});
	moving.Add (VARNOK::kBypass, {1.0});
	block.data.inputParameterChanges = automated ? &moving : nullptr;

	long n = 0;
	for (auto _ : state)
	{
		if (automated)
		{
			boost.points.back ().second = 0.5 + 0.4 * std::sin (0.01 * double (n));
			freq.points.back ().second = double (n % 7) / 6.0;
			out.points.back ().second = 0.5 + 0.1 * std::sin (0.02 * double (n));
		}
		plug->process (block.data);
		benchmark::DoNotOptimize (block.out[0][0]);
		++n;
	}

	const double audioSeconds = double (state.iterations ()) * kFrames / kRate;
	state.counters["realtime_x"] =
	    benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
	state.SetItemsProcessed (state.iterations () * kFrames);

	plug->setActive (false);
	plug->terminate ();
	plug->release ();
}

} // namespace

BENCHMARK (ProcessBlocks)
    ->ArgNames ({"oversampling", "automated"})
    ->Args ({0, 0})
    ->Args ({0, 1})
    ->Args ({1, 0})
    ->Args ({1, 1})
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN ();
