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

}  // namespace

using AdapterTest = PlugFixture;
using ControllerTest = PlugFixture;

TEST_F(AdapterTest, ListsTheSevenHostParametersInOrder)
{
  constexpr UnitID kRoot = kRootUnitId;
  ExpectHostParameters({
      {kPrst, "Preset", "", 1, 0.0, ParameterInfo::kIsProgramChange, kRoot},
      {kBpas,
       "Bypass",
       "",
       1,
       0.0,
       ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass,
       kRoot},
      {0, "Boost", "%", 0, 0.0, ParameterInfo::kCanAutomate, kRoot},
      {1, "Frequency", "%", 6, 0.0, ParameterInfo::kCanAutomate, kRoot},
      {2, "Output", "%", 0, 0.5, ParameterInfo::kCanAutomate, kRoot},
      {3, "Oversampling", "", 1, 0.0, ParameterInfo::kCanAutomate, kRoot},
      {4, "Bypass", "", 1, 1.0, ParameterInfo::kCanAutomate, kRoot},
  });
}

TEST_F(AdapterTest, FrequencyAtHalfSelectsStepThreeAnd120Hz)
{
  ParamChanges changes;
  changes.Add(1, {0.5});
  ASSERT_EQ(RunChanges(changes), kResultOk);
  EXPECT_EQ(plug->GetParam(1)->Int(), 3);
  EXPECT_DOUBLE_EQ(plug->TargetFrequency(), 120.0);
}

TEST_F(AdapterTest, WithoutInputBusesTheChainReadsSilence)
{
  // Plug-in Bypass 0 passes input - 1e-10 straight through, which shows
  // what the chain read.
  ASSERT_EQ(plug->setParamNormalized(4, 0.0), kResultOk);
  Block<double> full(32);
  for (auto& v : full.in[0]) v = 0.5;
  ASSERT_EQ(Run(full), kResultOk);
  EXPECT_DOUBLE_EQ(full.out[0][5], 0.5 - 1e-10);

  Block<double> noInputs(32);
  noInputs.data.numInputs = 0;
  noInputs.data.inputs = nullptr;
  ASSERT_EQ(Run(noInputs), kResultOk);
  for (double v : noInputs.out[0]) ASSERT_EQ(v, -1e-10);
}

TEST_F(AdapterTest, BlocksLongerThanTheMaximumAreProcessedInPieces)
{
  Block<double> longBlock(1300);
  ExpectLongBlockEqualsPieces(longBlock);
}

TEST_F(ControllerTest, OneRootUnitAndTheFactoryPresetList)
{
  ExpectUnitsAndPresetList(1, 1, "-");
}
