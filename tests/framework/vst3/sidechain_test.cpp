// The adapter with a sidechain input: a small mixing plug-in whose outputs
// are main + sidechain, so what reaches the chain shows which buses were
// connected.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/vst3/IEffectVST3.h"
#include "tests/framework/vst3/FakeHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

class SidechainMix : public IEffectVST3
{
public:
  SidechainMix()
    : IEffectVST3(IEffectInstanceInfo(), 0, "2-2 4-2", 0, "Mix", "", "Test", 0x10000, 1, 2, 0, false, false, false, 2)
  {}
  void ProcessDoubleReplacing(double** in, double** out, int frames) override
  {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < frames; ++i) out[c][i] = in[c][i] + in[c + 2][i];
  }
};

struct SidechainBlock
{
  fakehost::Block<double> main{8};
  std::vector<double> side[2]{std::vector<double>(8, 0.25), std::vector<double>(8, 0.25)};
  double* sidePtrs[2]{side[0].data(), side[1].data()};
  AudioBusBuffers buses[2]{};

  SidechainBlock()
  {
    main.in[0].assign(8, 1.0);
    main.in[1].assign(8, 2.0);
    buses[0] = main.inBus;
    buses[1].numChannels = 2;
    buses[1].channelBuffers64 = sidePtrs;
    main.data.numInputs = 2;
    main.data.inputs = buses;
  }
};

}  // namespace

TEST(Sidechain, BusesArrangementsAndMixing)
{
  fakehost::HostApp app;
  auto* plug = new SidechainMix();
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  ASSERT_EQ(plug->getBusCount(kAudio, kInput), 2);
  BusInfo info{};
  ASSERT_EQ(plug->getBusInfo(kAudio, kInput, 1, info), kResultTrue);
  EXPECT_EQ(fakehost::Narrow(info.name), "Aux Input");
  EXPECT_EQ(info.busType, kAux);
  EXPECT_EQ(info.flags, 0u);
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(plug->getParameterCount(), 1) << "no presets: only the host bypass";

  SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
  SpeakerArrangement out = SpeakerArr::kStereo;
  EXPECT_EQ(plug->setBusArrangements(stereo, 1, &out, 1), kResultFalse) << "sidechain missing";
  EXPECT_EQ(plug->setBusArrangements(stereo, 2, &out, 1), kResultOk);
  SpeakerArrangement monoSide[2] = {SpeakerArr::kStereo, SpeakerArr::kMono};
  EXPECT_EQ(plug->setBusArrangements(monoSide, 2, &out, 1), kResultOk);
  ASSERT_EQ(plug->getBusInfo(kAudio, kInput, 1, info), kResultTrue);
  EXPECT_EQ(fakehost::Narrow(info.name), "Sidechain Input");
  EXPECT_EQ(info.channelCount, 1);
  EXPECT_EQ(plug->setBusArrangements(stereo, 2, &out, 1), kResultOk);

  plug->activateBus(kAudio, kInput, 0, true);
  plug->activateBus(kAudio, kOutput, 0, true);
  ProcessSetup setup = fakehost::MakeSetup(48000.0, 64);
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);

  const struct
  {
    bool sideActive;
    double left, right;
  } steps[] = {{false, 1.0, 2.0}, {true, 1.25, 2.25}, {false, 1.0, 2.0}};
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.sideActive);
    plug->activateBus(kAudio, kInput, 1, step.sideActive);
    SidechainBlock block;
    ASSERT_EQ(plug->process(block.main.data), kResultOk);
    EXPECT_EQ(block.main.out[0][5], step.left);
    EXPECT_EQ(block.main.out[1][5], step.right);
  }
  plug->terminate();
  plug->release();
}

namespace {

// One input bus whose channel-pointer array and samples live on the heap and
// are exactly as long as the bus says, so a read past its channels, or of a
// previous block's arrays, shows under the address sanitizer.
struct HeapBus
{
  std::vector<std::vector<double>> samples;
  std::vector<double*> ptrs;

  HeapBus(std::initializer_list<double> channelValues, int frames)
  {
    for (double v : channelValues) samples.emplace_back(size_t(frames), v);
    ptrs.reserve(samples.size());
    for (auto& s : samples) ptrs.push_back(s.data());
  }
  AudioBusBuffers Buffers()
  {
    AudioBusBuffers bus{};
    bus.numChannels = int32(ptrs.size());
    bus.channelBuffers64 = ptrs.empty() ? nullptr : ptrs.data();
    return bus;
  }
};

// Runs one block of main + optional sidechain input; returns the two outputs
// at one frame.
std::pair<double, double> MixBlock(SidechainMix* plug, HeapBus& main, HeapBus* side)
{
  constexpr int kFrames = 8;
  std::vector<double> out[2]{std::vector<double>(kFrames, 9.0), std::vector<double>(kFrames, 9.0)};
  double* outPtrs[2]{out[0].data(), out[1].data()};
  AudioBusBuffers ins[2]{main.Buffers(), side ? side->Buffers() : AudioBusBuffers{}};
  AudioBusBuffers outBus{};
  outBus.numChannels = 2;
  outBus.channelBuffers64 = outPtrs;
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample64;
  data.numSamples = kFrames;
  data.numInputs = side ? 2 : 1;
  data.inputs = ins;
  data.numOutputs = 1;
  data.outputs = &outBus;
  EXPECT_EQ(plug->process(data), kResultOk);
  return {out[0][5], out[1][5]};
}

}  // namespace

// Channels a host's buses do not carry read silence: never a pointer past
// the bus, never one left from an earlier block.
TEST(Sidechain, ChannelsTheHostsBusesDoNotCarryReadSilence)
{
  fakehost::HostApp app;
  auto* plug = new SidechainMix();
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  for (BusDirection dir : {kInput, kOutput})
    for (int32 i = 0; i < plug->getBusCount(kAudio, dir); ++i) plug->activateBus(kAudio, dir, i, true);
  ProcessSetup setup = fakehost::MakeSetup(48000.0, 64);
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);

  const struct
  {
    const char* what;
    std::initializer_list<double> main, side;
    bool passSide;
    double left, right;
  } cases[] = {
      {"main bus with one channel", {1.0}, {0.25, 0.25}, true, 1.25, 0.25},
      {"mono sidechain bus", {1.0, 2.0}, {0.25}, true, 1.25, 2.0},
      {"no sidechain bus in the call", {1.0, 2.0}, {}, false, 1.0, 2.0},
      {"empty sidechain bus", {1.0, 2.0}, {}, true, 1.0, 2.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    {
      // A full block first, whose arrays are gone before the next one.
      HeapBus main({1.0, 2.0}, 8), side({0.5, 0.5}, 8);
      const auto [left, right] = MixBlock(plug, main, &side);
      EXPECT_EQ(left, 1.5);
      EXPECT_EQ(right, 2.5);
    }
    HeapBus main(c.main, 8), side(c.side, 8);
    const auto [left, right] = MixBlock(plug, main, c.passSide ? &side : nullptr);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
  }
  plug->terminate();
  plug->release();
}
