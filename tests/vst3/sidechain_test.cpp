// The adapter with a sidechain input: a small mixing plug-in whose outputs
// are main + sidechain, so what reaches the chain shows which buses were
// connected.
#include <gtest/gtest.h>

#include "framework/vst3/IEffectVST3.h"
#include "tests/vst3/FakeHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Inputs arrive as one flat channel array: 0 and 1 are main, 2 and 3 the sidechain.
class SidechainMix : public IEffectVST3
{
public:
	SidechainMix ()
	: IEffectVST3 (IEffectInstanceInfo (), 0, "2-2 4-2", 0, "Mix", "", "Test", 0x10000, 1, 2, 0,
	               false, false, false, 2)
	{
	}
	void ProcessDoubleReplacing (double** in, double** out, int frames) override
	{
		// Reads the sidechain channels unconditionally, so they must be readable, and silent, when
		// that bus is inactive.
		for (int c = 0; c < 2; ++c)
			for (int i = 0; i < frames; ++i)
				out[c][i] = in[c][i] + in[c + 2][i];
	}
};

// Points into its own members, so an instance must stay where it was built; a copy would still
// refer to the original's buffers. Declaration order matters too: side must exist before sidePtrs
// takes its addresses.
struct SidechainBlock
{
	fakehost::Block<double> main {8};
	std::vector<double> side[2] {std::vector<double> (8, 0.25), std::vector<double> (8, 0.25)};
	double* sidePtrs[2] {side[0].data (), side[1].data ()};
	AudioBusBuffers buses[2] {};

	SidechainBlock ()
	{
		main.in[0].assign (8, 1.0);
		main.in[1].assign (8, 2.0);
		buses[0] = main.inBus;
		buses[1].numChannels = 2;
		buses[1].channelBuffers64 = sidePtrs;
		// Both buses are handed over in every block, so activation alone decides whether the
		// sidechain is heard.
		main.data.numInputs = 2;
		main.data.inputs = buses;
	}
};

} // namespace

TEST (Sidechain, BusesArrangementsAndMixing)
{
	fakehost::HostApp app;
	auto* plug = new SidechainMix ();
	ASSERT_EQ (plug->initialize (&app), kResultOk);
	ASSERT_EQ (plug->getBusCount (kAudio, kInput), 2);
	BusInfo info {};
	ASSERT_EQ (plug->getBusInfo (kAudio, kInput, 1, info), kResultTrue);
	EXPECT_EQ (fakehost::Narrow (info.name), "Aux Input");
	EXPECT_EQ (info.busType, kAux);
	// Without the default-active flag, the sidechain waits for the host to activate it.
	EXPECT_EQ (info.flags, 0u);
	EXPECT_EQ (info.channelCount, 2);
	EXPECT_EQ (plug->getParameterCount (), 1) << "no presets: only the host bypass";

	SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
	SpeakerArrangement out = SpeakerArr::kStereo;
	EXPECT_EQ (plug->setBusArrangements (stereo, 1, &out, 1), kResultFalse) << "sidechain missing";
	EXPECT_EQ (plug->setBusArrangements (stereo, 2, &out, 1), kResultOk);
	// Mono is accepted as well, and changes both the bus's channel count and its name.
	SpeakerArrangement monoSide[2] = {SpeakerArr::kStereo, SpeakerArr::kMono};
	EXPECT_EQ (plug->setBusArrangements (monoSide, 2, &out, 1), kResultOk);
	ASSERT_EQ (plug->getBusInfo (kAudio, kInput, 1, info), kResultTrue);
	EXPECT_EQ (fakehost::Narrow (info.name), "Sidechain Input");
	EXPECT_EQ (info.channelCount, 1);
	// Back to stereo, so that the mixing below has all four input channels.
	EXPECT_EQ (plug->setBusArrangements (stereo, 2, &out, 1), kResultOk);

	plug->activateBus (kAudio, kInput, 0, true);
	plug->activateBus (kAudio, kOutput, 0, true);
	ProcessSetup setup = fakehost::MakeSetup (48000.0, 64);
	ASSERT_EQ (plug->setupProcessing (setup), kResultOk);

	// With the sidechain on, left is 1.0 + 0.25 = 1.25 and right 2.0 + 0.25 = 2.25. The last step
	// switches it off again, to show that no earlier sidechain samples linger.
	const struct
	{
		bool sideActive;
		double left, right;
	} steps[] = {{false, 1.0, 2.0}, {true, 1.25, 2.25}, {false, 1.0, 2.0}};
	for (const auto& step : steps)
	{
		SCOPED_TRACE (step.sideActive);
		plug->activateBus (kAudio, kInput, 1, step.sideActive);
		SidechainBlock block;
		ASSERT_EQ (plug->process (block.main.data), kResultOk);
		// The inputs are constant, so one sample stands for the block.
		EXPECT_EQ (block.main.out[0][5], step.left);
		EXPECT_EQ (block.main.out[1][5], step.right);
	}
	plug->terminate ();
	// Drops the reference held since new; terminate has to come first.
	plug->release ();
}
