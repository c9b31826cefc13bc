// The processor side of the adapter against fake host objects, driving the
// fixture effect: registration, re-initialisation, bus negotiation, processing
// setup, parameter queues, host bypass, the preset parameter, flush calls and
// malformed process calls.
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/framework/vst3/FixtureEffect.h"
#include "tests/framework/vst3/HostedEffectTest.h"
#include "util/denormalmode.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using fakehost::Block;
using fakehost::ParamChanges;

namespace {

// Both IDs belong to the adapter's own parameters and lie outside the plug-in's indices 0 to 4.
// The tests queue changes under them and read them back like any other parameter. Each AdapterTest
// starts from an active instance at 48 kHz and at most 512 frames with hookCalls emptied, so hook
// counts begin at zero.
constexpr ParamID kBpas = IEffectVST3::kBypassParamID;
constexpr ParamID kPrst = IEffectVST3::kPresetParamID;

}  // namespace

using AdapterTest = HostedEffectTest<ObservedFixture>;

// Each kind of parameter as the host sees it; a parameter with a group sits
// in that group's unit.
TEST_F(AdapterTest, ListsTheSevenHostParametersInOrder)
{
  constexpr UnitID kRoot = kRootUnitId;
  // Preset and bypass take host indices 0 and 1, so plug-in parameter k sits at index k + 2.
  // Defaults are normalized: Steps has 6 steps, so 1/3 means step 2, and Mode has 2, so 0.5 means
  // entry 1. The helper also checks that index 7 and index -1 are refused.
  ExpectHostParameters({
      {kPrst, "Preset", "", 1, 0.0, ParameterInfo::kIsProgramChange, kRoot},
      {kBpas,
       "Bypass",
       "",
       1,
       0.0,
       ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass,
       kRoot},
      {0, "Gain", "x", 0, 0.5, ParameterInfo::kCanAutomate, kRoot},
      {1, "Steps", "st", 6, 1.0 / 3.0, ParameterInfo::kCanAutomate, kRoot},
      {2, "Offset", "", 0, 0.5, ParameterInfo::kCanAutomate, 1},
      {3, "Mode", "", 2, 0.5, ParameterInfo::kCanAutomate, kRoot},
      {4, "Invert", "", 1, 0.0, ParameterInfo::kCanAutomate, kRoot},
  });
}

TEST_F(AdapterTest, RegistersStereoBusesNamedByTheirLabels)
{
  BusInfo info{};
  ASSERT_EQ(plug->getBusCount(kAudio, kInput), 1);
  ASSERT_EQ(plug->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(plug->getBusCount(kEvent, kInput), 0);
  ASSERT_EQ(plug->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
  EXPECT_EQ(fakehost::Narrow(info.name), "Main Input");
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(info.busType, kMain);
  ASSERT_EQ(plug->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
  EXPECT_EQ(fakehost::Narrow(info.name), "Output");
  SpeakerArrangement arr = 0;
  EXPECT_EQ(plug->getBusArrangement(kOutput, 0, arr), kResultTrue);
  EXPECT_EQ(arr, SpeakerArr::kStereo);
  // One past the last bus and a negative index must both fail. The check accepts any failure code,
  // while getBusArrangement below is held to kResultFalse.
  EXPECT_NE(plug->getBusInfo(kAudio, kInput, 1, info), kResultTrue);
  EXPECT_NE(plug->getBusInfo(kAudio, kInput, -1, info), kResultTrue);
  EXPECT_EQ(plug->getBusArrangement(kInput, 3, arr), kResultFalse);
}

TEST_F(AdapterTest, TerminateThenInitializeRebuildsBusesAndParameters)
{
  EXPECT_EQ(plug->initialize(&hostApp), kResultFalse) << "second initialize must be refused";
  EXPECT_EQ(plug->getParameterCount(), 7) << "a refused initialize registers nothing more";

  // Repeated rounds would expose leftovers: if terminate kept the old parameters, the count after
  // the next initialize would be 14 instead of 7.
  for (int round = 0; round < 3; ++round)
  {
    SCOPED_TRACE(round);
    ASSERT_EQ(plug->terminate(), kResultOk);
    EXPECT_EQ(plug->getParameterCount(), 0);
    EXPECT_EQ(plug->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(plug->getBusCount(kAudio, kOutput), 0);

    // Initialize builds new buses, and new buses start inactive, so they have to be activated
    // again before the block after the loop can be heard.
    ASSERT_EQ(plug->initialize(&hostApp), kResultOk);
    ActivateBuses(plug);
    EXPECT_EQ(plug->getParameterCount(), 7);
    EXPECT_EQ(plug->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(plug->getBusCount(kAudio, kOutput), 1);
    ParameterInfo info{};
    // Index 6 is the last of the seven; two adapter parameters come first, so it must be plug-in
    // parameter 4.
    ASSERT_EQ(plug->getParameterInfo(6, info), kResultTrue);
    EXPECT_EQ(info.id, 4u);
  }
  // Still processes after the rounds.
  Block<double> block(64);
  // No setupProcessing or setActive follows the last initialize. A block with frames is refused
  // before any setup, so kResultOk here also means that the setup made in SetUp outlives
  // terminate.
  EXPECT_EQ(Run(block), kResultOk);
}

TEST_F(AdapterTest, InitializeWithoutContextIsRefusedTheSecondTime)
{
  auto* other = new ObservedFixture();
  EXPECT_EQ(other->initialize(nullptr), kResultOk);
  // A null context is accepted the first time, so a missing host pointer cannot serve as the sign
  // that the object is still uninitialized; the refusal must rest on something else.
  EXPECT_EQ(other->initialize(nullptr), kResultFalse);
  EXPECT_EQ(other->getParameterCount(), 7);
  other->terminate();
  other->release();
}

TEST_F(AdapterTest, IdentifiesTheHostByName)
{
  EXPECT_EQ(plug->GetHost(), kHostArdour);

  // A host application that gives no name is a host not in the list; no
  // host application at all leaves the host unidentified.
  const struct
  {
    const char* what;
    bool withApp;
    tresult nameAnswer;
    EHost host;
  } cases[] = {
      {"named", true, kResultOk, kHostArdour},
      {"getName fails", true, kResultFalse, kHostUnknown},
      {"no host application", false, kResultOk, kHostUninit},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The host application must outlive the instance that was initialized with it, so terminate
    // and release come before the end of this iteration. nameAnswer has no effect in the last
    // case, which passes no application.
    fakehost::HostApp app;
    app.nameAnswer = c.nameAnswer;
    auto* other = new ObservedFixture();
    ASSERT_EQ(other->initialize(c.withApp ? &app : nullptr), kResultOk);
    EXPECT_EQ(other->GetHost(), c.host);
    other->terminate();
    other->release();
  }
}

TEST_F(AdapterTest, LastPointOfEachQueueWinsForTheWholeBlock)
{
  ParamChanges changes;
  // The last points are 0.9 and 0.1. One queue rises and the other falls, so taking the first, the
  // largest or the smallest point would fail for at least one of them.
  changes.Add(2, {0.2, 0.4, 0.9});
  changes.Add(0, {0.7, 0.1});
  ASSERT_EQ(RunChanges(changes), kResultOk);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(2), 0.9);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.1);
  // The hook runs once per changed parameter, not once per point, although the queues hold three
  // and two points.
  EXPECT_EQ(plug->HookCount(2), 1);
  EXPECT_EQ(plug->HookCount(0), 1);
  EXPECT_EQ(plug->hookCalls.size(), 2u);
  // Offset spans -1 to 1, so the normalized 0.9 arrives in the effect as -1 + 2 * 0.9 = 0.8.
  EXPECT_DOUBLE_EQ(plug->GetApplied().offset, 0.8);
}

TEST_F(AdapterTest, IntegerParameterAtHalfSelectsStepThree)
{
  ParamChanges changes;
  changes.Add(1, {0.5});
  ASSERT_EQ(RunChanges(changes), kResultOk);
  // Six steps starting at 0 put the normalized 0.5 at 0.5 * 6 = 3, and the effect must have
  // received the same integer through its hook.
  EXPECT_EQ(plug->GetParam(1)->Int(), 3);
  EXPECT_EQ(plug->GetApplied().steps, 3);
}

TEST_F(AdapterTest, UnreadableQueuesAndUnknownIDsAreSkipped)
{
  // One block mixes unusable queues with a good one for parameter 1, which is added after most of
  // them. Skipping a bad queue must therefore not end the walk through the rest, and the call as a
  // whole still answers kResultOk.
  ParamChanges changes;
  changes.nullQueueFirst = true;
  changes.Add(0, {0.5}).brokenPoints = true;
  changes.Add(0x12345678, {0.5});
  changes.Add(5, {0.5});           // one past the last plug-in parameter
  changes.Add(3, {});              // empty queue
  // NaN compares false with everything, so holding a value to the range 0 to 1 does not reliably
  // catch it. It has to be dropped instead, leaving the default of 0.5.
  changes.Add(2, {std::nan("")});  // no value at all
  changes.Add(1, {1.0});
  changes.Add(kPrst, {1e300});  // held to 1: no preset index overflow
  ASSERT_EQ(RunChanges(changes), kResultOk);
  // Gain's broken queue carried 0.5, which is also its default, so its value alone could not show
  // the skip. The hook list does: just parameter 1 was applied, and the preset value held to 1
  // restored nothing.
  EXPECT_EQ(plug->hookCalls, std::vector<int>{1});
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.5);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(2), 0.5);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(1), 1.0);

  // Values beyond the normalized range are held to it.
  ParamChanges beyond;
  beyond.Add(2, {1.5});
  beyond.Add(0, {-3.0});
  ASSERT_EQ(RunChanges(beyond), kResultOk);
  // 1.5 is held to 1.0, the top of Offset's range, and -3.0 to 0.0, the bottom of Gain's.
  EXPECT_DOUBLE_EQ(plug->GetParam(2)->Value(), 1.0);
  EXPECT_DOUBLE_EQ(plug->GetParam(0)->Value(), 0.0);
}

TEST_F(AdapterTest, HostBypassSwitchesAboveOneHalf)
{
  struct Case
  {
    double value;
    bool bypassed;
  };
  // The comparison is strict: exactly 0.5 leaves the effect running. All cases use the same
  // instance, so the order matters: the last one, 0.25, also shows that bypass can be switched off
  // again after 1.0.
  const Case cases[] = {{0.0, false}, {0.5, false}, {0.5000001, true}, {1.0, true}, {0.25, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.value);
    ParamChanges changes;
    changes.Add(kBpas, {c.value});
    Block<double> block(32);
    for (int i = 0; i < 32; ++i) block.in[0][size_t(i)] = block.in[1][size_t(i)] = 0.25;
    ASSERT_EQ(Run(block, &changes), kResultOk);
    EXPECT_EQ(plug->IsBypassed(), c.bypassed);
    // The parameter reads back as a switch, 0 or 1, and not as the value the host sent: 0.5000001
    // comes back as 1.0.
    EXPECT_DOUBLE_EQ(plug->getParamNormalized(kBpas), c.bypassed ? 1.0 : 0.0);
    // Bypassed blocks are the base's exact copy; processed ones are at
    // the default gain of 0.5.
    EXPECT_EQ(block.out[0][31], c.bypassed ? 0.25 : 0.125);
  }
}

TEST_F(AdapterTest, WhileBypassedParametersStillChangeAndTheHookRuns)
{
  ParamChanges bypass;
  bypass.Add(kBpas, {1.0});
  ASSERT_EQ(RunChanges(bypass), kResultOk);
  // Taken after the block that switched bypass on, so the comparison at the end covers just the
  // block with the gain change.
  const int processed = plug->processCalls;

  ParamChanges changes;
  changes.Add(0, {0.75});
  ASSERT_EQ(RunChanges(changes), kResultOk);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.75);
  EXPECT_EQ(plug->HookCount(0), 1);
  EXPECT_EQ(plug->processCalls, processed) << "the chain must not run while bypassed";
}

TEST_F(AdapterTest, SetupProcessingClearsTheHostBypass)
{
  ParamChanges bypass;
  bypass.Add(kBpas, {1.0});
  ASSERT_EQ(RunChanges(bypass), kResultOk);
  ASSERT_TRUE(plug->IsBypassed());
  // The instance is set up again while still active. Rate and block size both differ from those of
  // SetUp, so the getters below cannot pass on the old values.
  ProcessSetup setup = fakehost::MakeSetup(44100.0, 256);
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  EXPECT_FALSE(plug->IsBypassed());
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(kBpas), 0.0);
  EXPECT_DOUBLE_EQ(plug->GetSampleRate(), 44100.0);
  EXPECT_EQ(plug->GetBlockSize(), 256);
  Block<double> block(16);
  ASSERT_EQ(Run(block), kResultOk);
  // lastFrames starts at -1 and a bypassed block does not set it, so 16 shows that the effect
  // itself ran again.
  EXPECT_EQ(plug->lastFrames, 16);
}

TEST_F(AdapterTest, PresetParameterBelowOneRestoresTheOnlyPreset)
{
  struct Case
  {
    double value;
    bool restores;
  };
  // The value is not rounded to the nearest step: 0.99 still selects preset 0, and just a full 1.0
  // lands on the step past the only preset, where there is nothing to restore.
  const Case cases[] = {{0.0, true}, {0.99, true}, {1.0, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.value);
    // Moves gain off its default so that a restore is visible, then empties the hook list so that
    // the counts below come from the preset change alone.
    ASSERT_EQ(plug->setParamNormalized(0, 0.6), kResultOk);
    plug->hookCalls.clear();
    ParamChanges changes;
    changes.Add(kPrst, {c.value});
    ASSERT_EQ(RunChanges(changes), kResultOk);
    if (c.restores)
    {
      EXPECT_DOUBLE_EQ(plug->GetParam(0)->Value(), 0.5);
      // A restore runs the hook for all five plug-in parameters, including those whose value was
      // already the default.
      EXPECT_EQ(plug->hookCalls.size(), 5u);
    }
    else
    {
      EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.6);
      EXPECT_TRUE(plug->hookCalls.empty());
    }
    // The preset parameter reads 0 afterwards in all three cases, even when 1.0 was sent.
    EXPECT_DOUBLE_EQ(plug->getParamNormalized(kPrst), 0.0);
  }
}

TEST_F(AdapterTest, FlushCallsAnswerOkAndStillApplyChanges)
{
  struct Case
  {
    const char* what;
    int frames;
    int32 numInputs, numOutputs;
    int channels;
  };
  // A call counts as a flush when it has no frames or no channels to work on, so 64 frames without
  // buses, or with buses of zero channels, are no error.
  const Case cases[] = {
      {"zero frames", 0, 1, 1, 2},
      {"no buses", 0, 0, 0, 2},
      {"no buses with frames", 64, 0, 0, 2},
      {"zero-channel buses", 64, 1, 1, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Block<double> block(c.frames, c.channels);
    block.data.numInputs = c.numInputs;
    block.data.numOutputs = c.numOutputs;
    // With a bus count of zero the list pointer may be null too. A null list beside a nonzero
    // count is refused, as the test of malformed calls shows.
    if (c.numInputs == 0) block.data.inputs = nullptr;
    if (c.numOutputs == 0) block.data.outputs = nullptr;
    ParamChanges changes;
    changes.Add(0, {0.3});
    plug->hookCalls.clear();
    EXPECT_EQ(Run(block, &changes), kResultOk);
    // From the second case on gain already holds 0.3, yet the hook must run again: a queued value
    // is applied even if it equals the current one.
    EXPECT_EQ(plug->HookCount(0), 1);
    EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.3);
    // And without any parameter changes at all.
    EXPECT_EQ(Run(block, nullptr), kResultOk);
  }
}

TEST_F(AdapterTest, WithoutInputBusesTheChainReadsSilence)
{
  // An offset of 0.25 shows what the effect read: gain * input + 0.25.
  ParamChanges offset;
  // Offset runs from -1 to 1, so the normalized 0.625 is -1 + 2 * 0.625 = 0.25. On channel 0 the
  // block below gives 0.5 * 0.5 + 0.25 = 0.5, and on the silent channel 1 just the 0.25.
  offset.Add(2, {0.625});
  Block<double> full(32);
  for (auto& v : full.in[0]) v = 0.5;
  ASSERT_EQ(Run(full, &offset), kResultOk);
  EXPECT_EQ(full.out[0][5], 0.5);
  EXPECT_EQ(full.out[1][5], 0.25);

  const int processed = plug->processCalls;
  Block<double> noInputs(32);
  // The 9.0 marks samples that were not written. With the offset kept from the previous block, an
  // output of 0.25 means the effect ran and read zeros as input.
  noInputs.out[0].assign(32, 9.0);
  noInputs.data.numInputs = 0;
  noInputs.data.inputs = nullptr;
  ASSERT_EQ(Run(noInputs), kResultOk);
  EXPECT_EQ(plug->processCalls, processed + 1);
  for (double v : noInputs.out[0]) ASSERT_EQ(v, 0.25);
}

TEST_F(AdapterTest, BusArrangementsFollowTheChannelText)
{
  struct Case
  {
    const char* what;
    std::vector<SpeakerArrangement> ins, outs;
    tresult result;
    int32 busChannels;  // channels of input and output bus afterwards
  };
  const Case cases[] = {
      {"mono", {SpeakerArr::kMono}, {SpeakerArr::kMono}, kResultOk, 1},
      {"stereo", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultOk, 2},
      {"mono in, stereo out", {SpeakerArr::kMono}, {SpeakerArr::kStereo}, kResultFalse, -1},
      {"stereo in, mono out", {SpeakerArr::kStereo}, {SpeakerArr::kMono}, kResultFalse, -1},
      {"5.0", {SpeakerArr::k50}, {SpeakerArr::k50}, kResultFalse, -1},
      {"no arrangements", {}, {}, kResultFalse, -1},
      {"sidechain without one", {SpeakerArr::kStereo, SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultFalse, -1},
      {"three inputs",
       {SpeakerArr::kStereo, SpeakerArr::kStereo, SpeakerArr::kMono},
       {SpeakerArr::kStereo},
       kResultFalse,
       -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // setBusArrangements takes pointers to non-const arrays, so each case works on copies of the
    // const table.
    std::vector<SpeakerArrangement> ins = c.ins, outs = c.outs;
    EXPECT_EQ(plug->setBusArrangements(ins.data(), int32(ins.size()), outs.data(), int32(outs.size())), c.result);
    if (c.busChannels > 0)
    {
      // An accepted arrangement replaces the buses: the input is now named "Input" instead of the
      // "Main Input" it had after initialize. A busChannels of -1 skips these checks, since a
      // refused case asserts just the result and the block below.
      BusInfo info{};
      ASSERT_EQ(plug->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
      EXPECT_EQ(info.channelCount, c.busChannels);
      EXPECT_EQ(fakehost::Narrow(info.name), "Input");
      ASSERT_EQ(plug->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
      EXPECT_EQ(info.channelCount, c.busChannels);
      EXPECT_EQ(fakehost::Narrow(info.name), "Output");
    }
    // Whatever was refused, the next block reconnects and processes (at
    // the default gain of 0.5).
    ActivateBuses(plug);
    // The block offers two channels even after the mono case, and both are expected back at half
    // level. What the effect is connected to follows the buffers of the call. The channels hold
    // different values so that a swap would show.
    Block<double> block(16);
    block.in[0].assign(16, 0.125);
    block.in[1].assign(16, 0.25);
    ASSERT_EQ(Run(block), kResultOk);
    EXPECT_EQ(block.out[0][7], 0.0625);
    EXPECT_EQ(block.out[1][7], 0.125);
  }
  // Null arrays with a count of 1 are a malformed call and answer kInvalidArgument, unlike a
  // well-formed arrangement the effect does not support, which answers kResultFalse.
  EXPECT_EQ(plug->setBusArrangements(nullptr, 1, nullptr, 1), kInvalidArgument);
}

TEST(SpeakerArrangements, ByChannelCount)
{
  // The index is the channel count, and each mask for 1 to 6 channels has that many bits set;
  // 0x33, for instance, has four. Counts with no arrangement, here 0, 7 and -1, give 0.
  const SpeakerArrangement expected[] = {0, 0x80000, 0x3, 0x103, 0x33, 0x37, 0x3F, 0};
  for (int32 n = 0; n < 8; ++n) EXPECT_EQ(IEffectVST3::getSpeakerArrForChans(n), expected[n]) << n;
  EXPECT_EQ(IEffectVST3::getSpeakerArrForChans(-1), 0u);
}

TEST_F(AdapterTest, SampleSizesOtherThan32And64AreRefused)
{
  const struct
  {
    int32 size;
    tresult answer;
  } cases[] = {{kSample32, kResultTrue}, {kSample64, kResultTrue}, {2, kResultFalse}, {-1, kResultFalse}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(plug->canProcessSampleSize(c.size), c.answer);
    ProcessSetup setup = fakehost::MakeSetup(96000.0, 128, c.size);
    // Setup must refuse an unsupported size by itself and not rely on the host having asked
    // canProcessSampleSize first.
    EXPECT_EQ(plug->setupProcessing(setup), c.answer == kResultTrue ? kResultOk : kResultFalse);
  }
}

TEST_F(AdapterTest, SetupProcessingRefusesRatesAndBlocksItCannotWorkWith)
{
  const struct
  {
    const char* what;
    double rate;
    int32 maxBlock;
  } cases[] = {
      {"zero rate", 0.0, 512},
      {"negative rate", -48000.0, 512},
      {"NaN rate", std::nan(""), 512},
      {"infinite rate", INFINITY, 512},
      {"zero block", 48000.0, 0},
      {"negative block", 48000.0, -5},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ProcessSetup setup = fakehost::MakeSetup(c.rate, c.maxBlock);
    EXPECT_EQ(plug->setupProcessing(setup), kResultFalse);
    // A refused setup must leave the previous one whole, in the effect and in the stored
    // ProcessSetup. The rate cases send 512 frames themselves and the block cases 48 kHz, so each
    // group tests just the value it changes.
    EXPECT_DOUBLE_EQ(plug->GetSampleRate(), 48000.0);
    EXPECT_EQ(plug->GetBlockSize(), 512);
    EXPECT_EQ(plug->getProcessSetup().maxSamplesPerBlock, 512);
  }
}

TEST_F(AdapterTest, MalformedProcessCallsAreRefusedAndSilenceTheOutputs)
{
  struct Case
  {
    const char* what;
    // Spoils one thing in an otherwise valid block. The lambdas capture nothing, which is what
    // lets them convert to this plain function pointer.
    void (*spoil)(Block<double>&);
    tresult answer;
  };
  const Case cases[] = {
      {"null input channel array", [](Block<double>& b) { b.inBus.channelBuffers64 = nullptr; }, kInvalidArgument},
      {"null input channel", [](Block<double>& b) { b.inPtrs[1] = nullptr; }, kInvalidArgument},
      {"null output channel", [](Block<double>& b) { b.outPtrs[0] = nullptr; }, kInvalidArgument},
      {"null bus list", [](Block<double>& b) { b.data.outputs = nullptr; }, kInvalidArgument},
      {"negative channel count", [](Block<double>& b) { b.inBus.numChannels = -2; }, kInvalidArgument},
      {"negative frames", [](Block<double>& b) { b.data.numSamples = -1; }, kInvalidArgument},
      {"sample size other than set up",
       [](Block<double>& b) { b.data.symbolicSampleSize = kSample32; },
       kInvalidArgument},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Block<double> block(64);
    block.in[0].assign(64, 0.5);
    block.in[1].assign(64, 0.5);
    block.out[0].assign(64, 7.0);
    block.out[1].assign(64, 7.0);
    c.spoil(block);
    EXPECT_EQ(Run(block), c.answer);
    // Silence can be checked just where the outputs are still reachable and are 64-bit samples:
    // the null bus list, the negative frame count and the changed sample size drop out. Channel 1
    // is read because one case nulls channel 0, and its neighbour must still be cleared.
    if (block.data.outputs && block.outPtrs[1] && block.data.numSamples > 0 &&
        block.data.symbolicSampleSize == kSample64)
    {
      EXPECT_EQ(block.out[1][10], 0.0) << "a refused block must not leave stale audio";
    }
  }
  // The instance keeps working.
  Block<double> good(64);
  EXPECT_EQ(Run(good), kResultOk);
}

TEST_F(AdapterTest, BlocksLongerThanTheMaximumAreProcessedInPieces)
{
  Block<double> longBlock(1300);
  ExpectLongBlockEqualsPieces(longBlock);
  // The helper fills channel 1 with the negated input, so this also checks that the channels stay
  // apart. Halving is exact in binary floating point, hence the comparison without a tolerance.
  for (size_t i = 0; i < 1300; ++i) ASSERT_EQ(longBlock.out[1][i], 0.5 * longBlock.in[1][i]) << i;

  // 32-bit samples go through the one-block scratch buffers: the effect
  // sees pieces of at most 512 frames, each converted in and out.
  ObservedFixture* narrow = MakeTwin(kSample32);
  Block<float> long32(1300);
  for (size_t i = 0; i < 1300; ++i) long32.in[0][i] = float(longBlock.in[0][i]);
  ASSERT_EQ(narrow->process(long32.data), kResultOk);
  // A new twin has processed nothing before, so the list holds this one call: 512 + 512 + 276 =
  // 1300.
  EXPECT_EQ(narrow->processedFrames, (std::vector<int>{512, 512, 276}));
  for (size_t i = 0; i < 1300; ++i) ASSERT_EQ(long32.out[0][i], float(0.5 * double(long32.in[0][i]))) << i;
  Dispose(narrow);
}

TEST_F(AdapterTest, ProcessesBeforeSetupOnlyFlushCalls)
{
  auto* fresh = new ObservedFixture();
  ASSERT_EQ(fresh->initialize(&hostApp), kResultOk);
  ActivateBuses(fresh);
  Block<float> block(64);
  block.out[0].assign(64, 3.0f);
  // Buses are active but no sample rate or block size is known, so a block with frames is refused.
  // The output is still cleared, replacing the 3.0 the host would otherwise play.
  EXPECT_EQ(fresh->process(block.data), kNotInitialized);
  EXPECT_EQ(block.out[0][3], 0.0f);
  // Zero frames need no processing state, so a flush is answered even before the first setup.
  Block<float> flush(0);
  EXPECT_EQ(fresh->process(flush.data), kResultOk);
  fresh->terminate();
  fresh->release();
}

TEST_F(AdapterTest, ThirtyTwoBitBlocksMatchSixtyFourBitOnes)
{
  auto* twin = new ObservedFixture();
  ASSERT_EQ(twin->initialize(&hostApp), kResultOk);
  ActivateBuses(twin);
  ProcessSetup setup = fakehost::MakeSetup(48000.0, 512, kSample32);
  ASSERT_EQ(twin->setupProcessing(setup), kResultOk);

  Block<double> b64(256);
  Block<float> b32(256);
  for (int i = 0; i < 256; ++i)
  {
    // The sample is computed as a float, which a double holds exactly, so both instances get the
    // same input. Any difference in the narrowed outputs would then come from the 32-bit path.
    const float v = 0.1f * std::sin(0.02f * float(i));
    b64.in[0][size_t(i)] = b64.in[1][size_t(i)] = v;
    b32.in[0][size_t(i)] = b32.in[1][size_t(i)] = v;
  }
  ASSERT_EQ(Run(b64), kResultOk);
  ASSERT_EQ(twin->process(b32.data), kResultOk);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(b32.out[0][size_t(i)], float(b64.out[0][size_t(i)])) << i;
  twin->terminate();
  twin->release();
}

TEST_F(AdapterTest, TransportComesFromTheLastProcessContext)
{
  ProcessContext context{};
  // Sets just the two transport bits and none of the SDK's validity flags, such as kTempoValid;
  // the tempo, positions and time signature are expected to arrive all the same.
  context.state = ProcessContext::kPlaying | ProcessContext::kCycleActive;
  context.tempo = 97.5;
  context.projectTimeSamples = 123456;
  context.projectTimeMusic = 12.25;
  context.barPositionMusic = 12.0;
  context.cycleStartMusic = 8.0;
  context.cycleEndMusic = 16.0;
  context.timeSigNumerator = 7;
  context.timeSigDenominator = 8;
  Block<double> block(8);
  block.data.processContext = &context;
  ASSERT_EQ(Run(block), kResultOk);
  // A block without a process context must not reset the transport: the values read below are
  // still those of the block before.
  Block<double> without(8);
  ASSERT_EQ(Run(without), kResultOk);  // keeps the last one

  ITimeInfo t;
  plug->GetTime(&t);
  EXPECT_EQ(t.mTempo, 97.5);
  EXPECT_EQ(t.mSamplePos, 123456.0);
  EXPECT_EQ(t.mPPQPos, 12.25);
  EXPECT_EQ(t.mLastBar, 12.0);
  EXPECT_EQ(t.mCycleStart, 8.0);
  EXPECT_EQ(t.mCycleEnd, 16.0);
  EXPECT_EQ(t.mNumerator, 7);
  EXPECT_EQ(t.mDenominator, 8);
  EXPECT_TRUE(t.mTransportIsRunning);
  EXPECT_TRUE(t.mTransportLoopEnabled);
  EXPECT_EQ(plug->GetSamplePos(), 123456);
  EXPECT_EQ(plug->GetTempo(), 97.5);
  int num = 0, den = 0;
  plug->GetTimeSig(&num, &den);
  EXPECT_EQ(num, 7);
  EXPECT_EQ(den, 8);
  EXPECT_FALSE(plug->IsRenderingOffline());
  // Offline rendering is decided by the process mode of the setup, not by the process context, so
  // it takes a new setupProcessing to change it.
  ProcessSetup offline = fakehost::MakeSetup(48000.0, 512, kSample64, kOffline);
  ASSERT_EQ(plug->setupProcessing(offline), kResultOk);
  EXPECT_TRUE(plug->IsRenderingOffline());
}

TEST_F(AdapterTest, LatencyChangesReachTheHostOnlyThroughAHandler)
{
  // Without a handler there is nobody to notify, but the new latency must still be there when the
  // host asks for it.
  plug->SetLatency(5);
  EXPECT_EQ(plug->getLatencySamples(), 5u);
  fakehost::ComponentHandler handler;
  ASSERT_EQ(plug->setComponentHandler(&handler), kResultTrue);
  plug->SetLatency(0);
  EXPECT_EQ(plug->getLatencySamples(), 0u);
  // Exactly one restart: the change from 5 to 0. The earlier change to 5 is not reported late when
  // the handler arrives.
  EXPECT_EQ(handler.restarts, std::vector<int32>{kLatencyChanged});
  EXPECT_EQ(plug->getTailSamples(), 0u);
  // The handler lives on this function's stack while the effect lives until TearDown, so it has to
  // be detached before the test returns.
  plug->setComponentHandler(nullptr);
}

TEST_F(AdapterTest, AnswersItsInterfacesAsOneObject)
{
  // Returns the FUnknown reached through the given interface, or null if it is not supported.
  // Under COM rules that pointer is the same for all interfaces of one object, which makes it the
  // object's identity. Both queries add a reference and both are released; the effect stays alive
  // through the reference the test holds, so the result can still be compared.
  auto query = [this](const TUID iid) -> FUnknown* {
    void* obj = nullptr;
    if (plug->queryInterface(iid, &obj) != kResultOk) return nullptr;
    auto* unknown = static_cast<FUnknown*>(obj);
    FUnknown* identity = nullptr;
    void* id = nullptr;
    EXPECT_EQ(unknown->queryInterface(FUnknown::iid, &id), kResultOk);
    identity = static_cast<FUnknown*>(id);
    identity->release();
    unknown->release();
    return identity;
  };
  FUnknown* identity = query(FUnknown::iid);
  ASSERT_NE(identity, nullptr);
  for (const FUID* iid : {&IComponent::iid,
                          &IAudioProcessor::iid,
                          &IEditController::iid,
                          &IEditController2::iid,
                          &IUnitInfo::iid,
                          &IPluginBase::iid,
                          &IDependent::iid})
    EXPECT_EQ(query(iid->toTUID()), identity);
  // Starts as a non-null value so that the check below can tell a pointer cleared by the failed
  // query from one left as it was.
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(plug->queryInterface(IConnectionPoint::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  EXPECT_STREQ(plug->isA(), "IEffectVST3");
  // With true, isTypeOf also accepts the base classes; with false it accepts just the object's own
  // class, which is why "EditController" fails below.
  for (const char* name :
       {"IEffectVST3", "SingleComponentEffect", "EditControllerEx1", "EditController", "ComponentBase", "FObject"})
    EXPECT_TRUE(plug->isTypeOf(name, true)) << name;
  EXPECT_FALSE(plug->isTypeOf("EditController", false));
  EXPECT_TRUE(plug->isTypeOf("IEffectVST3", false));
}

TEST_F(AdapterTest, PlugInParametersAreMirroredByIEffectParameter)
{
  for (ParamID id : {kPrst, kBpas})
  {
    Parameter* p = plug->getParameterObject(id);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->isTypeOf("IEffectParameter", true)) << id;
  }
  // Worked values: Steps gives 0.3 * 6 = 1.8, Offset -1 + 2 * 0.25 = -0.5 and Mode 1.0 * 2 = 2.
  // Each pair is checked in both directions, so toNormalized must undo toPlain.
  const struct
  {
    ParamID id;
    int32 precision;
    double normalized, plain;  // toPlain does not round to the step; gain is shaped
  } cases[] = {
      {0, 2, 0.5, 0.5},
      {1, 0, 0.3, 1.8},
      {2, 3, 0.25, -0.5},
      {3, 0, 1.0, 2.0},
      {4, 0, 0.0, 0.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.id);
    Parameter* p = plug->getParameterObject(c.id);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->isA(), "IEffectParameter");
    EXPECT_TRUE(p->isTypeOf("Parameter", true));
    EXPECT_TRUE(p->isTypeOf("FObject", true));
    EXPECT_FALSE(p->isTypeOf("Parameter", false));
    EXPECT_EQ(p->getPrecision(), c.precision);
    EXPECT_DOUBLE_EQ(p->toPlain(c.normalized), c.plain);
    EXPECT_DOUBLE_EQ(p->toNormalized(c.plain), c.normalized);
  }
}

TEST_F(AdapterTest, DefaultAnswersOfTheSingleComponent)
{
  TUID cid{};
  // Processor and controller are one object here, so there is no separate controller class to
  // name.
  EXPECT_EQ(plug->getControllerClassId(cid), kNotImplemented);
  EXPECT_EQ(plug->setIoMode(kAdvanced), kNotImplemented);
  RoutingInfo a{}, b{};
  EXPECT_EQ(plug->getRoutingInfo(a, b), kNotImplemented);
  EXPECT_EQ(plug->setProcessing(true), kNotImplemented);
  EXPECT_EQ(plug->setKnobMode(kLinearMode), kResultOk);
  EXPECT_EQ(plug->openHelp(false), kResultFalse);
  EXPECT_EQ(plug->openAboutBox(false), kResultFalse);
  EXPECT_EQ(plug->activateBus(kAudio, kOutput, 0, false), kResultTrue);
  // Only output bus 0 exists; an index past it is an invalid argument and not a plain refusal.
  EXPECT_EQ(plug->activateBus(kAudio, kOutput, 4, false), kInvalidArgument);
  // An inactive output bus leaves the host's buffer untouched.
  Block<double> block(16);
  block.out[0].assign(16, 9.0);
  ASSERT_EQ(Run(block), kResultOk);
  EXPECT_EQ(block.out[0][3], 9.0);
  EXPECT_EQ(plug->activateBus(kAudio, kOutput, 0, true), kResultTrue);
}

#if VARNOK_HAS_MXCSR
namespace {

// Records the MXCSR its processing runs under.
class MxcsrRecordingFixture : public FixtureEffect
{
public:
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    // Read before the base class runs, so it shows the mode the adapter set up for the effect.
    seen = _mm_getcsr();
    FixtureEffect::ProcessDoubleReplacing(inputs, outputs, nFrames);
  }
  unsigned seen = 0;
};

}  // namespace

// The block runs with flush-to-zero and denormals-are-zero; the host's own
// MXCSR is back when process returns, also from a refused call.
TEST(AdapterDenormals, ProcessFlushesDenormalsAndRestoresTheHostsMode)
{
  // Declared before the effect because the effect is initialized with it and must be released
  // first. The steps below repeat by hand what HostedEffectTest does in SetUp.
  fakehost::HostApp app;
  auto* plug = new MxcsrRecordingFixture();
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  plug->activateBus(kAudio, kInput, 0, true);
  plug->activateBus(kAudio, kOutput, 0, true);
  ProcessSetup setup = fakehost::MakeSetup();
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  ASSERT_EQ(plug->setActive(true), kResultOk);

  const unsigned original = _mm_getcsr();
  for (unsigned host : {0x1f80u, 0x9fc0u, 0x3f80u})  // default; already flushing; rounding down
  {
    Block<double> block(16);
    // The results are collected in locals and checked after the original mode is back, so that the
    // test framework does not run under the altered one.
    _mm_setcsr(host);
    const tresult good = plug->process(block.data);
    const unsigned afterGood = _mm_getcsr();
    block.data.numSamples = -1;  // refused
    const tresult refused = plug->process(block.data);
    const unsigned afterRefused = _mm_getcsr();
    _mm_setcsr(original);
    EXPECT_EQ(good, kResultOk);
    EXPECT_EQ(refused, kInvalidArgument);
    // The flush bits are added to the host's mode, not put in its place: 0x1f80 becomes 0x9fc0,
    // which itself stays unchanged, and 0x3f80 keeps its rounding bits.
    EXPECT_EQ(plug->seen, host | DenormalModeScope::kFlushBits) << std::hex << host;
    EXPECT_EQ(afterGood, host) << std::hex << host;
    EXPECT_EQ(afterRefused, host) << std::hex << host;
  }
  plug->setActive(false);
  plug->terminate();
  plug->release();
}

// The host's bypass copies the input bit for bit, subnormal samples
// included, although the block runs with denormals-are-zero.
TEST_F(AdapterTest, HostBypassPassesSubnormalSamplesUntouched)
{
  auto* twin = MakeTwin(kSample32);
  ParamChanges bypass;
  bypass.Add(kBpas, {1.0});
  // The first three values of each array lie below the smallest normal number of their type; 0.25
  // is an ordinary sample for contrast. With denormals-are-zero, arithmetic or a conversion
  // between float and double would read the subnormal ones as 0, so bypass has to move the bits
  // themselves.
  const float floats[] = {std::numeric_limits<float>::denorm_min(), -1e-40f, 1e-39f, 0.25f};
  const double doubles[] = {std::numeric_limits<double>::denorm_min(), -1e-310, 1e-320, 0.25};
  Block<float> b32(4);
  Block<double> b64(4);
  for (int i = 0; i < 4; ++i)
  {
    b32.in[0][size_t(i)] = b32.in[1][size_t(i)] = floats[i];
    b64.in[0][size_t(i)] = b64.in[1][size_t(i)] = doubles[i];
  }
  // Run drives just the test's own instance, so the twin gets its changes and its process call
  // directly.
  b32.data.inputParameterChanges = &bypass;
  ASSERT_EQ(twin->process(b32.data), kResultOk);
  ASSERT_EQ(Run(b64, &bypass), kResultOk);
  ASSERT_TRUE(twin->IsBypassed());
  ASSERT_TRUE(plug->IsBypassed());
  for (int c = 0; c < 2; ++c)
  {
    // Comparing bytes does not depend on how floating-point comparison treats subnormals or signed
    // zeros.
    EXPECT_EQ(std::memcmp(b32.out[size_t(c)].data(), floats, sizeof floats), 0) << "32-bit, channel " << c;
    EXPECT_EQ(std::memcmp(b64.out[size_t(c)].data(), doubles, sizeof doubles), 0) << "64-bit, channel " << c;
  }
  Dispose(twin);
}
#endif

namespace {

// A plug-in that cannot make its processing state until told it may.
class PrepareFailingFixture : public FixtureEffect
{
public:
  bool PrepareProcessing() override { return memoryAvailable; }
  bool memoryAvailable = false;
};

}  // namespace

TEST(AdapterSetUp, APlugInThatCannotPrepareIsRefusedAtSetUp)
{
  fakehost::HostApp app;
  auto* plug = new PrepareFailingFixture();
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  ProcessSetup setup = fakehost::MakeSetup();
  // A failed PrepareProcessing surfaces as kOutOfMemory from setup and again from activation, so a
  // host that ignores the first answer still cannot start the effect.
  EXPECT_EQ(plug->setupProcessing(setup), kOutOfMemory);
  EXPECT_EQ(plug->setActive(true), kOutOfMemory);
  EXPECT_EQ(plug->setActive(false), kResultOk) << "deactivation needs nothing";
  // The refusal is not final: once preparation succeeds, the same instance with the same setup
  // goes through, without a new initialize.
  plug->memoryAvailable = true;
  EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
  EXPECT_EQ(plug->setActive(true), kResultOk);
  plug->setActive(false);
  plug->terminate();
  plug->release();
}
