#pragma once
// A VARNOK object driven the way a host drives it, with the plug-in's
// parameter hook and processing observed.
#include <gtest/gtest.h>

#include <vector>

#include "plugin/VARNOK/VARNOK.h"
#include "tests/framework/vst3/FakeHost.h"

class ObservedPlug : public VARNOK
{
public:
	ObservedPlug () : VARNOK (IEffectInstanceInfo ()) {}

	void OnParamChange (int paramIdx) override
	{
		hookCalls.push_back (paramIdx);
		VARNOK::OnParamChange (paramIdx);
	}
	void ProcessDoubleReplacing (double** inputs, double** outputs, int nFrames) override
	{
		++processCalls;
		lastFrames = nFrames;
		VARNOK::ProcessDoubleReplacing (inputs, outputs, nFrames);
	}

	int HookCount (int idx) const
	{
		int n = 0;
		for (int i : hookCalls)
			n += i == idx;
		return n;
	}

	std::vector<int> hookCalls;
	int processCalls = 0;
	int lastFrames = -1;
};

class PlugFixture : public ::testing::Test
{
protected:
	using tresult = Steinberg::tresult;

	void SetUp () override
	{
		plug = new ObservedPlug ();
		ASSERT_EQ (plug->initialize (&hostApp), Steinberg::kResultOk);
		ActivateBuses (plug);
		Steinberg::Vst::ProcessSetup setup = fakehost::MakeSetup ();
		ASSERT_EQ (plug->setupProcessing (setup), Steinberg::kResultOk);
		ASSERT_EQ (plug->setActive (true), Steinberg::kResultOk);
		plug->hookCalls.clear ();
	}
	void TearDown () override
	{
		plug->setActive (false);
		plug->terminate ();
		plug->release ();
	}

	// Hosts activate the buses they use (new buses start inactive).
	static void ActivateBuses (IEffectVST3* p)
	{
		using namespace Steinberg::Vst;
		for (BusDirection dir : {kInput, kOutput})
			for (Steinberg::int32 i = 0; i < p->getBusCount (kAudio, dir); ++i)
				p->activateBus (kAudio, dir, i, true);
	}

	// One 64-bit block of the given frames with the given parameter changes.
	tresult Run (fakehost::Block<double>& block, fakehost::ParamChanges* changes = nullptr)
	{
		block.data.inputParameterChanges = changes;
		return plug->process (block.data);
	}
	tresult RunChanges (fakehost::ParamChanges& changes, int frames = 16)
	{
		fakehost::Block<double> block (frames);
		return Run (block, &changes);
	}

	fakehost::HostApp hostApp;
	ObservedPlug* plug = nullptr;
};
