#pragma once
// A test whose effect is initialized, set up and active the way a host
// leaves it before the first block; Effect is an ObservedEffect.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/vst3/IEffectVST3.h"
#include "tests/framework/vst3/FakeHost.h"

template <class Effect>
class HostedEffectTest : public ::testing::Test
{
protected:
  using tresult = Steinberg::tresult;

  void SetUp() override
  {
    plug = new Effect();
    ASSERT_EQ(plug->initialize(&hostApp), Steinberg::kResultOk);
    ActivateBuses(plug);
    Steinberg::Vst::ProcessSetup setup = fakehost::MakeSetup();
    ASSERT_EQ(plug->setupProcessing(setup), Steinberg::kResultOk);
    ASSERT_EQ(plug->setActive(true), Steinberg::kResultOk);
    plug->hookCalls.clear();
  }
  void TearDown() override
  {
    plug->setActive(false);
    plug->terminate();
    plug->release();
  }

  // Hosts activate the buses they use (new buses start inactive).
  static void ActivateBuses(IEffectVST3* p)
  {
    using namespace Steinberg::Vst;
    for (BusDirection dir : {kInput, kOutput})
      for (Steinberg::int32 i = 0; i < p->getBusCount(kAudio, dir); ++i) p->activateBus(kAudio, dir, i, true);
  }

  // One 64-bit block of the given frames with the given parameter changes.
  tresult Run(fakehost::Block<double>& block, fakehost::ParamChanges* changes = nullptr)
  {
    block.data.inputParameterChanges = changes;
    return plug->process(block.data);
  }
  tresult RunChanges(fakehost::ParamChanges& changes, int frames = 16)
  {
    fakehost::Block<double> block(frames);
    return Run(block, &changes);
  }

  // Another instance, initialized, with its buses active and set up like
  // the test's own (48 kHz, at most 512 frames) for the given sample size.
  Effect* MakeTwin(Steinberg::int32 sampleSize = Steinberg::Vst::kSample64)
  {
    auto* twin = new Effect();
    EXPECT_EQ(twin->initialize(&hostApp), Steinberg::kResultOk);
    ActivateBuses(twin);
    Steinberg::Vst::ProcessSetup setup = fakehost::MakeSetup(48000.0, 512, sampleSize);
    EXPECT_EQ(twin->setupProcessing(setup), Steinberg::kResultOk);
    return twin;
  }
  static void Dispose(Effect* p)
  {
    p->terminate();
    p->release();
  }

  // One 1300-frame block (max 512) through the test's instance must equal
  // the same audio in three blocks of at most 512 frames on a twin.
  // longBlock (1300 frames) keeps the long block's input and output.
  void ExpectLongBlockEqualsPieces(fakehost::Block<double>& longBlock)
  {
    auto fill = [](fakehost::Block<double>& b, int offset) {
      for (size_t i = 0; i < b.in[0].size(); ++i)
      {
        b.in[0][i] = 0.01 * std::sin(0.05 * double(i + size_t(offset)));
        b.in[1][i] = -b.in[0][i];
      }
    };
    fill(longBlock, 0);
    ASSERT_EQ(Run(longBlock), Steinberg::kResultOk);

    Effect* twin = MakeTwin();
    int done = 0;
    for (int len : {512, 512, 276})
    {
      fakehost::Block<double> piece(len);
      fill(piece, done);
      ASSERT_EQ(twin->process(piece.data), Steinberg::kResultOk);
      for (int i = 0; i < len; ++i)
      {
        ASSERT_EQ(piece.out[0][size_t(i)], longBlock.out[0][size_t(done + i)]) << done + i;
        ASSERT_EQ(piece.out[1][size_t(i)], longBlock.out[1][size_t(done + i)]) << done + i;
      }
      done += len;
    }
    Dispose(twin);
  }

  // One host parameter as getParameterInfo must answer it.
  struct HostParameter
  {
    Steinberg::Vst::ParamID id;
    const char* title;
    const char* units;
    Steinberg::int32 stepCount;
    double defaultNormalized;
    Steinberg::int32 flags;
    Steinberg::Vst::UnitID unit;
  };
  // Exactly these host parameters, in this order.
  void ExpectHostParameters(const std::vector<HostParameter>& rows)
  {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    const auto n = int32(rows.size());
    ASSERT_EQ(plug->getParameterCount(), n);
    for (int32 i = 0; i < n; ++i)
    {
      SCOPED_TRACE(i);
      const HostParameter& row = rows[size_t(i)];
      ParameterInfo info{};
      ASSERT_EQ(plug->getParameterInfo(i, info), kResultTrue);
      EXPECT_EQ(info.id, row.id);
      EXPECT_EQ(fakehost::Narrow(info.title), row.title);
      EXPECT_EQ(fakehost::Narrow(info.units), row.units);
      EXPECT_EQ(fakehost::Narrow(info.shortTitle), "");
      EXPECT_EQ(info.stepCount, row.stepCount);
      EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, row.defaultNormalized);
      EXPECT_EQ(info.flags, row.flags);
      EXPECT_EQ(info.unitId, row.unit);
    }
    ParameterInfo info{};
    EXPECT_EQ(plug->getParameterInfo(n, info), kResultFalse);
    EXPECT_EQ(plug->getParameterInfo(-1, info), kResultFalse);
  }

  // The root unit first of nUnits; the adapter's one program list (the
  // effect's presets under the preset parameter); the unit calls it leaves
  // unimplemented.
  void ExpectUnitsAndPresetList(Steinberg::int32 nUnits, Steinberg::int32 nPresets, const char* firstPresetName)
  {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    constexpr ParamID kPrst = IEffectVST3::kPresetParamID;
    EXPECT_EQ(plug->getUnitCount(), nUnits);
    UnitInfo unit{};
    ASSERT_EQ(plug->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(unit.programListId, kNoProgramListId);
    EXPECT_EQ(fakehost::Narrow(unit.name), "Root Unit");
    EXPECT_EQ(plug->getUnitInfo(nUnits, unit), kResultFalse);
    EXPECT_EQ(plug->getUnitInfo(-1, unit), kResultFalse);

    EXPECT_EQ(plug->getProgramListCount(), 0);
    ProgramListInfo list{};
    ASSERT_EQ(plug->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, int32(kPrst));
    EXPECT_EQ(fakehost::Narrow(list.name), "Factory Presets");
    EXPECT_EQ(list.programCount, nPresets);
    EXPECT_EQ(plug->getProgramListInfo(1, list), kResultFalse);

    String128 name{};
    ASSERT_EQ(plug->getProgramName(kPrst, 0, name), kResultOk);
    EXPECT_EQ(fakehost::Narrow(name), firstPresetName);
    ASSERT_EQ(plug->getProgramName(kPrst, 5, name), kResultOk);
    EXPECT_EQ(fakehost::Narrow(name), "");
    EXPECT_EQ(plug->getProgramName(IEffectVST3::kBypassParamID, 0, name), kResultFalse);

    EXPECT_EQ(plug->getSelectedUnit(), 0);
    EXPECT_EQ(plug->selectUnit(0), kNotImplemented);
    EXPECT_EQ(plug->getProgramInfo(kPrst, 0, "x", name), kNotImplemented);
    EXPECT_EQ(plug->hasProgramPitchNames(kPrst, 0), kNotImplemented);
    UnitID u = 0;
    EXPECT_EQ(plug->getUnitByBus(kAudio, kInput, 0, 0, u), kNotImplemented);
    EXPECT_EQ(plug->setUnitProgramData(0, 0, nullptr), kNotImplemented);
  }

  fakehost::HostApp hostApp;
  Effect* plug = nullptr;
};
