// The LV2 binding driven through its descriptor as a host drives it, on the
// fixture effect: instantiation and its refusals, control ports reaching the
// parameters and the hook (stepped values take whole steps), runs of any
// length and in place, missing connections, and the state chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/lv2/IEffectLV2.h"
#include "tests/framework/FixtureEffectOn.h"
#include "tests/framework/lv2/LV2TestHost.h"
#include "tests/framework/vst3/ObservedEffect.h"

namespace {

using Fixture = ObservedEffect<FixtureEffectOn<IEffectLV2>>;
constexpr const char* kURI = "urn:varnok-test:lv2-fixture";

IEffectLV2* MakeFixture()
{
  return new Fixture();
}

const LV2_Descriptor* FixtureDescriptor()
{
  return LV2PluginDescriptor::Describe(kURI, MakeFixture);
}

using Host = lv2test::BasicHost<Fixture, FixtureDescriptor>;
using lv2test::Offer;
using lv2test::StateStore;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void FillRamp(Host& h, size_t n)
{
  h.Frames(n);
  for (size_t i = 0; i < n; ++i)
  {
    h.audio[0][i] = float(i % 97) / 128.0f;
    h.audio[1][i] = -float(i % 89) / 64.0f;
  }
}

LV2_URID StateKey(Host& h)
{
  return h.Map().Map((std::string(kURI) + "#state").c_str());
}

}  // namespace

TEST(LV2BindingInstantiate, RefusesRatesThatAreNotPositiveFiniteAndBlockLengthsBelowOne)
{
  const struct
  {
    const char* name;
    double rate;
    Offer offer;
    bool made;
    int blockSize;  // expected scratch length when made
  } cases[] = {
      {"no features at all", 48000.0, {false, 0, 0}, true, IEffectLV2::kDefaultBlockLength},
      {"map, no options", 44100.0, {true, 0, 0}, true, IEffectLV2::kDefaultBlockLength},
      {"maximum announced", 48000.0, {true, 256, 64}, true, 256},
      {"nominal only", 96000.0, {true, 0, 128}, true, 128},
      {"huge maximum held", 48000.0, {true, 1 << 24, 0}, true, IEffectLV2::kMaxBlockLength},
      {"options without map are unreadable", 48000.0, {false, 256, 0}, true, IEffectLV2::kDefaultBlockLength},
      {"zero rate", 0.0, {}, false, 0},
      {"negative rate", -48000.0, {}, false, 0},
      {"NaN rate", std::nan(""), {}, false, 0},
      {"infinite rate", std::numeric_limits<double>::infinity(), {}, false, 0},
      {"maximum below one frame", 48000.0, {true, -1, 0}, false, 0},
      {"nominal below one frame", 48000.0, {true, 0, -5}, false, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Host h(c.rate, c.offer);
    ASSERT_EQ(h.Handle() != nullptr, c.made);
    if (!c.made) continue;
    EXPECT_EQ(h.Plug()->GetBlockSize(), c.blockSize);
    EXPECT_EQ(h.Plug()->GetSampleRate(), c.rate);
    // The default preset was restored: the hook saw every parameter.
    for (int i = 0; i < Fixture::kNumParams; ++i) EXPECT_GE(h.Plug()->HookCount(i), 1) << i;
  }
}

TEST(LV2BindingRun, ChangedPortsReachTheParametersAndTheHookInWholeSteps)
{
  Host h;
  ASSERT_TRUE(h.Handle());
  FillRamp(h, 16);
  h.Plug()->hookCalls.clear();
  h.Run(16);
  // Ports that still say what the parameters hold change nothing.
  EXPECT_TRUE(h.Plug()->hookCalls.empty());

  const struct
  {
    int param;
    float port;
    double expected;
  } cases[] = {
      {Fixture::kGain, 1.5f, 1.5},       // a double takes any value
      {Fixture::kGain, 9.0f, 2.0},       // held to the range
      {Fixture::kGain, kInf, 2.0},       // no number: ignored
      {Fixture::kGain, -kInf, 2.0},      // no number: ignored
      {Fixture::kSteps, 2.6f, 3.0},      // the nearest step
      {Fixture::kSteps, 5.4f, 5.0},      // the nearest step
      {Fixture::kSteps, kNaN, 5.0},      // no number: ignored
      {Fixture::kMode, 0.7f, 1.0},       // an enum steps too
      {Fixture::kInvert, 0.2f, 0.0},     // so does a bool
      {Fixture::kOffset, -0.25f, -0.25}  // another double
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.port);
    h.controls[c.param] = c.port;
    h.Run(16);
    EXPECT_EQ(h.Plug()->GetParam(c.param)->Value(), c.expected);
  }
  EXPECT_EQ(h.Plug()->GetApplied().gain, 2.0);
  EXPECT_EQ(h.Plug()->GetApplied().steps, 5);
  EXPECT_EQ(h.Plug()->GetApplied().mode, 1);
  EXPECT_EQ(h.Plug()->GetApplied().offset, -0.25);
  // An unconnected port changes nothing.
  h.Connect(h.ControlPort(Fixture::kOffset), nullptr);
  h.Run(16);
  EXPECT_EQ(h.Plug()->GetParam(Fixture::kOffset)->Value(), -0.25);
}

TEST(LV2BindingRun, EverySampleIsTheEffectsWhateverTheRunLengthsOrInPlaceBuffers)
{
  constexpr size_t kFrames = 1500;
  const struct
  {
    int maxBlock;
    std::vector<uint32_t> pieces;
    bool inPlace;
  } cases[] = {
      {4096, {1500}, false},
      {64, {1500}, false},  // far longer than the announced maximum
      {512, {1, 7, 512, 100, 33}, false},
      {256, {256}, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.maxBlock);
    Host h(48000.0, Offer{true, c.maxBlock, 0});
    ASSERT_TRUE(h.Handle());
    FillRamp(h, kFrames);
    const std::vector<float> in[2] = {h.audio[0], h.audio[1]};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    h.controls[Fixture::kGain] = 1.5f;
    h.controls[Fixture::kOffset] = 0.125f;
    size_t done = 0;
    for (size_t k = 0; done < kFrames; ++k)
    {
      const uint32_t n = uint32_t(std::min<size_t>(c.pieces[k % c.pieces.size()], kFrames - done));
      for (uint32_t ch = 0; ch < 2; ++ch)
      {
        float* data = h.audio[ch].data() + done;
        h.Connect(ch, data);
        h.Connect(2 + ch, c.inPlace ? data : out[ch].data() + done);
      }
      h.Run(n);
      done += n;
    }
    for (int ch = 0; ch < 2; ++ch)
    {
      const std::vector<float>& got = c.inPlace ? h.audio[ch] : out[ch];
      for (size_t i = 0; i < kFrames; ++i) ASSERT_EQ(got[i], float(1.5 * double(in[ch][i]) + 0.125)) << ch << " " << i;
    }
  }
}

TEST(LV2BindingRun, AMissingAudioConnectionSilencesTheConnectedOutputs)
{
  for (uint32_t missing = 0; missing < 4; ++missing)
  {
    SCOPED_TRACE(missing);
    Host h;
    ASSERT_TRUE(h.Handle());
    FillRamp(h, 64);
    for (uint32_t p = 2; p < 4; ++p) h.audio[p].assign(64, 1.0f);
    h.Connect(missing, nullptr);
    h.Run(64);
    for (uint32_t p = 2; p < 4; ++p)
    {
      if (p == missing) continue;
      for (float v : h.audio[p]) ASSERT_EQ(v, 0.0f);
    }
    // Connected again, the next run processes.
    h.Connect(missing, h.Audio(missing));
    h.Run(64);
    EXPECT_EQ(h.audio[2][63], float(0.5 * double(h.audio[0][63])));
  }
}

TEST(LV2BindingState, SavesTheParameterChunkAndABypassWordAndRestoresExactValues)
{
  StateStore store;
  {
    Host h;
    ASSERT_TRUE(h.Handle());
    h.controls[Fixture::kSteps] = 4.0f;
    h.Run(0);
    // A value no float port can carry: only the chunk keeps it exact.
    h.Plug()->GetParam(Fixture::kGain)->Set(1.23456789);
    ASSERT_EQ(h.State()->save(h.Handle(), StateStore::Store, &store, 0, nullptr), LV2_STATE_SUCCESS);
    ASSERT_EQ(store.properties.size(), 1u);
    const auto& [key, prop] = *store.properties.begin();
    EXPECT_EQ(key, StateKey(h));
    EXPECT_EQ(prop.type, h.Map().Map(LV2_ATOM__Chunk));
    ASSERT_EQ(prop.bytes.size(), 44u);
    const double expected[5] = {1.23456789, 4.0, 0.0, 1.0, 0.0};
    EXPECT_EQ(std::memcmp(prop.bytes.data(), expected, 40), 0);
    const int32_t bypassWord = 0;
    EXPECT_EQ(std::memcmp(prop.bytes.data() + 40, &bypassWord, 4), 0);
  }
  Host h;
  ASSERT_TRUE(h.Handle());
  h.Run(0);
  // The host sets the ports to the saved values (as floats) and restores:
  // the exact doubles stay, and reach the hook.
  h.controls[Fixture::kGain] = 1.23456789f;
  h.controls[Fixture::kSteps] = 4.0f;
  ASSERT_EQ(h.State()->restore(h.Handle(), StateStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
  h.Run(0);
  EXPECT_EQ(h.Plug()->GetParam(Fixture::kGain)->Value(), 1.23456789);
  EXPECT_EQ(h.Plug()->GetApplied().gain, 1.23456789);
  EXPECT_EQ(h.Plug()->GetApplied().steps, 4);
  // A port that says something else wins at the next run.
  h.controls[Fixture::kSteps] = 1.0f;
  ASSERT_EQ(h.State()->restore(h.Handle(), StateStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
  h.Run(0);
  EXPECT_EQ(h.Plug()->GetParam(Fixture::kSteps)->Value(), 1.0);
  EXPECT_EQ(h.Plug()->GetParam(Fixture::kGain)->Value(), 1.23456789);
}

// A state that holds no chunk of this plug-in (a host's empty state, or one
// saved before the plug-in had any) stands for the defaults, applied as a
// whole restored state is: every parameter and the hook for each; the ports
// are read again at the next run.
TEST(LV2BindingState, AMapWithoutTheChunkRestoresTheDefaults)
{
  Host h;
  ASSERT_TRUE(h.Handle());
  const double moved[Fixture::kNumParams] = {1.75, 5.0, -0.5, 2.0, 1.0};
  for (int i = 0; i < Fixture::kNumParams; ++i)
  {
    h.Plug()->GetParam(i)->Set(moved[i]);
    h.Plug()->OnParamChange(i);
  }
  StateStore other;
  // Another plug-in's property in the same map is no state of this one.
  auto& p = other.properties[h.Map().Map("urn:example:other#state")];
  p.bytes.assign(44, 0);
  p.type = h.Map().Map(LV2_ATOM__Chunk);
  ASSERT_EQ(h.State()->restore(h.Handle(), StateStore::Retrieve, &other, 0, nullptr), LV2_STATE_SUCCESS);
  for (int i = 0; i < Fixture::kNumParams; ++i)
    EXPECT_EQ(h.Plug()->GetParam(i)->Value(), h.Plug()->GetParam(i)->GetDefault()) << i;
  const Fixture::Applied defaults;
  EXPECT_EQ(h.Plug()->GetApplied().gain, defaults.gain);
  EXPECT_EQ(h.Plug()->GetApplied().steps, defaults.steps);
  EXPECT_EQ(h.Plug()->GetApplied().offset, defaults.offset);
  EXPECT_EQ(h.Plug()->GetApplied().mode, defaults.mode);
  EXPECT_EQ(h.Plug()->GetApplied().invert, defaults.invert);

  // The ports still hold the defaults the host started with, so the
  // defaults stay after the next run.
  h.Run(0);
  for (int i = 0; i < Fixture::kNumParams; ++i)
    EXPECT_EQ(h.Plug()->GetParam(i)->Value(), h.Plug()->GetParam(i)->GetDefault()) << i;
}

TEST(LV2BindingState, BadPropertiesAndAMissingMapChangeNothing)
{
  const struct
  {
    const char* name;
    const char* type;
    size_t size;
    LV2_State_Status status;
  } cases[] = {
      {"wrong type", LV2_ATOM__Int, 44, LV2_STATE_ERR_BAD_TYPE},
      {"one byte short", LV2_ATOM__Chunk, 43, LV2_STATE_ERR_UNKNOWN},
      {"one byte long", LV2_ATOM__Chunk, 45, LV2_STATE_ERR_UNKNOWN},
      {"empty", LV2_ATOM__Chunk, 0, LV2_STATE_ERR_UNKNOWN},
      {"parameters only", LV2_ATOM__Chunk, 40, LV2_STATE_ERR_UNKNOWN},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Host h;
    ASSERT_TRUE(h.Handle());
    h.Plug()->GetParam(Fixture::kGain)->Set(1.75);
    StateStore store;
    auto& p = store.properties[StateKey(h)];
    p.bytes.assign(c.size, 0);  // all zeros: Gain 0 if it were taken
    p.type = h.Map().Map(c.type);
    EXPECT_EQ(h.State()->restore(h.Handle(), StateStore::Retrieve, &store, 0, nullptr), c.status);
    EXPECT_EQ(h.Plug()->GetParam(Fixture::kGain)->Value(), 1.75);
  }

  Host unmapped(48000.0, Offer{false, 0, 0});
  ASSERT_TRUE(unmapped.Handle());
  StateStore store;
  EXPECT_EQ(unmapped.State()->save(unmapped.Handle(), StateStore::Store, &store, 0, nullptr), LV2_STATE_ERR_NO_FEATURE);
  EXPECT_TRUE(store.properties.empty());
  EXPECT_EQ(unmapped.State()->restore(unmapped.Handle(), StateStore::Retrieve, &store, 0, nullptr),
            LV2_STATE_ERR_NO_FEATURE);
}
