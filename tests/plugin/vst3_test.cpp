// VARNOK as a VST 3 host sees it: its parameter list and preset list, what
// its chain reads without input buses, and its chain's state across a block
// the adapter processes in pieces.
#include <cmath>
#include <cstring>

#include "tests/plugin/PlugFixture.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using fakehost::Block;
using fakehost::ParamChanges;

namespace {

constexpr ParamID kBpas = IEffectVST3::kBypassParamID;
constexpr ParamID kPrst = IEffectVST3::kPresetParamID;

} // namespace

using AdapterTest = PlugFixture;
using ControllerTest = PlugFixture;

TEST_F (AdapterTest, ListsTheSevenHostParametersInOrder)
{
	struct Row
	{
		ParamID id;
		const char* title;
		const char* units;
		int32 stepCount;
		double defaultNormalized;
		int32 flags;
	};
	const Row rows[] = {
	    {kPrst, "Preset", "", 1, 0.0, ParameterInfo::kIsProgramChange},
	    {kBpas, "Bypass", "", 1, 0.0,
	     ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass},
	    {0, "Boost", "%", 0, 0.0, ParameterInfo::kCanAutomate},
	    {1, "Frequency", "%", 6, 0.0, ParameterInfo::kCanAutomate},
	    {2, "Output", "%", 0, 0.5, ParameterInfo::kCanAutomate},
	    {3, "Oversampling", "", 1, 0.0, ParameterInfo::kCanAutomate},
	    {4, "Bypass", "", 1, 1.0, ParameterInfo::kCanAutomate},
	};
	ASSERT_EQ (plug->getParameterCount (), 7);
	for (int32 i = 0; i < 7; ++i)
	{
		SCOPED_TRACE (i);
		ParameterInfo info {};
		ASSERT_EQ (plug->getParameterInfo (i, info), kResultTrue);
		EXPECT_EQ (info.id, rows[i].id);
		EXPECT_EQ (fakehost::Narrow (info.title), rows[i].title);
		EXPECT_EQ (fakehost::Narrow (info.units), rows[i].units);
		EXPECT_EQ (fakehost::Narrow (info.shortTitle), "");
		EXPECT_EQ (info.stepCount, rows[i].stepCount);
		EXPECT_DOUBLE_EQ (info.defaultNormalizedValue, rows[i].defaultNormalized);
		EXPECT_EQ (info.flags, rows[i].flags);
		EXPECT_EQ (info.unitId, kRootUnitId);
	}
	ParameterInfo info {};
	EXPECT_EQ (plug->getParameterInfo (7, info), kResultFalse);
	EXPECT_EQ (plug->getParameterInfo (-1, info), kResultFalse);
}

TEST_F (AdapterTest, FrequencyAtHalfSelectsStepThreeAnd120Hz)
{
	ParamChanges changes;
	changes.Add (1, {0.5});
	ASSERT_EQ (RunChanges (changes), kResultOk);
	EXPECT_EQ (plug->GetParam (1)->Int (), 3);
	EXPECT_DOUBLE_EQ (plug->TargetFrequency (), 120.0);
}

TEST_F (AdapterTest, WithoutInputBusesTheChainReadsSilence)
{
	// Plug-in Bypass 0 passes input - 1e-10 straight through, which shows
	// what the chain read.
	ASSERT_EQ (plug->setParamNormalized (4, 0.0), kResultOk);
	Block<double> full (32);
	for (auto& v : full.in[0])
		v = 0.5;
	ASSERT_EQ (Run (full), kResultOk);
	EXPECT_DOUBLE_EQ (full.out[0][5], 0.5 - 1e-10);

	Block<double> noInputs (32);
	noInputs.data.numInputs = 0;
	noInputs.data.inputs = nullptr;
	ASSERT_EQ (Run (noInputs), kResultOk);
	for (double v : noInputs.out[0])
		ASSERT_EQ (v, -1e-10);
}

TEST_F (AdapterTest, BlocksLongerThanTheMaximumAreProcessedInPieces)
{
	// One 1300-frame block (max 512) must equal the same audio in three
	// blocks of at most 512 frames on a twin instance.
	auto fill = [] (Block<double>& b, int offset) {
		for (size_t i = 0; i < b.in[0].size (); ++i)
		{
			b.in[0][i] = 0.01 * std::sin (0.05 * double (i + size_t (offset)));
			b.in[1][i] = -b.in[0][i];
		}
	};
	Block<double> longBlock (1300);
	fill (longBlock, 0);
	ASSERT_EQ (Run (longBlock), kResultOk);

	ObservedPlug* twin = new ObservedPlug ();
	ASSERT_EQ (twin->initialize (&hostApp), kResultOk);
	ActivateBuses (twin);
	ProcessSetup setup = fakehost::MakeSetup ();
	ASSERT_EQ (twin->setupProcessing (setup), kResultOk);
	int done = 0;
	for (int len : {512, 512, 276})
	{
		Block<double> piece (len);
		fill (piece, done);
		ASSERT_EQ (twin->process (piece.data), kResultOk);
		for (int i = 0; i < len; ++i)
		{
			ASSERT_EQ (piece.out[0][size_t (i)], longBlock.out[0][size_t (done + i)]) << done + i;
			ASSERT_EQ (piece.out[1][size_t (i)], longBlock.out[1][size_t (done + i)]) << done + i;
		}
		done += len;
	}
	twin->terminate ();
	twin->release ();
}

TEST_F (ControllerTest, OneRootUnitAndTheFactoryPresetList)
{
	EXPECT_EQ (plug->getUnitCount (), 1);
	UnitInfo unit {};
	ASSERT_EQ (plug->getUnitInfo (0, unit), kResultOk);
	EXPECT_EQ (unit.id, kRootUnitId);
	EXPECT_EQ (unit.parentUnitId, kNoParentUnitId);
	EXPECT_EQ (unit.programListId, kNoProgramListId);
	EXPECT_EQ (fakehost::Narrow (unit.name), "Root Unit");
	EXPECT_EQ (plug->getUnitInfo (1, unit), kResultFalse);
	EXPECT_EQ (plug->getUnitInfo (-1, unit), kResultFalse);

	EXPECT_EQ (plug->getProgramListCount (), 0);
	ProgramListInfo list {};
	ASSERT_EQ (plug->getProgramListInfo (0, list), kResultOk);
	EXPECT_EQ (list.id, int32 (kPrst));
	EXPECT_EQ (fakehost::Narrow (list.name), "Factory Presets");
	EXPECT_EQ (list.programCount, 1);
	EXPECT_EQ (plug->getProgramListInfo (1, list), kResultFalse);

	String128 name {};
	ASSERT_EQ (plug->getProgramName (kPrst, 0, name), kResultOk);
	EXPECT_EQ (fakehost::Narrow (name), "-");
	ASSERT_EQ (plug->getProgramName (kPrst, 5, name), kResultOk);
	EXPECT_EQ (fakehost::Narrow (name), "");
	EXPECT_EQ (plug->getProgramName (kBpas, 0, name), kResultFalse);

	EXPECT_EQ (plug->getSelectedUnit (), 0);
	EXPECT_EQ (plug->selectUnit (0), kNotImplemented);
	EXPECT_EQ (plug->getProgramInfo (kPrst, 0, "x", name), kNotImplemented);
	EXPECT_EQ (plug->hasProgramPitchNames (kPrst, 0), kNotImplemented);
	UnitID u = 0;
	EXPECT_EQ (plug->getUnitByBus (kAudio, kInput, 0, 0, u), kNotImplemented);
	EXPECT_EQ (plug->setUnitProgramData (0, 0, nullptr), kNotImplemented);
}
