// The LV2 binding driven through the module's descriptor as a host drives
// it: instantiation and its refusals, control ports reaching the plug-in,
// runs of any length, missing connections, and the state chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/plugin/LV2TestHost.h"

using lv2test::Host;
using lv2test::Offer;
using lv2test::StateStore;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void FillSine(Host& h, size_t n)
{
  h.Frames(n);
  for (size_t i = 0; i < n; ++i)
  {
    h.audio[0][i] = float(0.4 * std::sin(0.013 * double(i)));
    h.audio[1][i] = float(0.3 * std::sin(0.021 * double(i) + 1.0));
  }
}

}  // namespace

TEST(LV2Instantiate, RefusesRatesThatAreNotPositiveFiniteAndBlockLengthsBelowOne)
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
    // The default preset was restored: the targets exist before the first run.
    EXPECT_EQ(h.Plug()->TargetFrequency(), 60.0);
  }
}

TEST(LV2Run, ChangedControlPortsReachTheParametersAndOnParamChange)
{
  Host h;
  ASSERT_TRUE(h.Handle());
  FillSine(h, 32);
  h.controls[VARNOK::kBoost] = 8.0f;
  h.controls[VARNOK::kFrequency] = 3.0f;
  h.controls[VARNOK::kOutput] = -15.0f;
  h.Run(32);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kBoost)->Value(), 8.0);
  EXPECT_EQ(h.Plug()->TargetBoost(), 8.0);
  EXPECT_EQ(h.Plug()->TargetFrequency(), 120.0);
  EXPECT_EQ(h.Plug()->TargetOutputGain(), std::pow(10.0, -15.0 / 20.0));

  // Stepped parameters take whole steps; values that are no number and
  // ports left unconnected change nothing.
  const struct
  {
    int param;
    float port;
    double expected;
  } steps[] = {
      {VARNOK::kFrequency, 2.6f, 3.0},
      {VARNOK::kFrequency, 5.4f, 5.0},
      {VARNOK::kFrequency, kNaN, 5.0},
      {VARNOK::kOversampling, 0.7f, 1.0},
      {VARNOK::kBoost, kInf, 8.0},
      {VARNOK::kBoost, -kInf, 8.0},
      {VARNOK::kBoost, 99.0f, 32.0},
      {VARNOK::kBypass, 0.2f, 0.0},
  };
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.port);
    h.controls[s.param] = s.port;
    h.Run(32);
    EXPECT_EQ(h.Plug()->GetParam(s.param)->Value(), s.expected);
  }
  h.Connect(4 + VARNOK::kOutput, nullptr);
  h.Run(32);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kOutput)->Value(), -15.0);
}

TEST(LV2Run, OutputDoesNotDependOnRunLengthsOrInPlaceBuffers)
{
  constexpr size_t kFrames = 3000;
  auto render = [](int maxBlock, std::initializer_list<uint32_t> pieces, bool inPlace) {
    Host h(48000.0, Offer{true, maxBlock, 0});
    EXPECT_TRUE(h.Handle());
    FillSine(h, kFrames);
    const std::vector<float> in[2] = {h.audio[0], h.audio[1]};
    h.controls[VARNOK::kBoost] = 8.0f;
    h.controls[VARNOK::kOversampling] = 1.0f;
    h.controls[VARNOK::kOutput] = -6.0f;
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    size_t done = 0;
    auto piece = pieces.begin();
    while (done < kFrames)
    {
      const uint32_t n = uint32_t(std::min<size_t>(*piece, kFrames - done));
      if (++piece == pieces.end()) piece = pieces.begin();
      for (int c = 0; c < 2; ++c)
      {
        float* data = h.audio[c].data() + done;
        h.Connect(uint32_t(c), data);
        h.Connect(uint32_t(2 + c), inPlace ? data : out[c].data() + done);
      }
      h.Run(n);
      done += n;
    }
    if (inPlace)
      for (int c = 0; c < 2; ++c) out[c] = h.audio[c];
    EXPECT_NE(out[0], in[0]);
    return std::vector<std::vector<float>>{out[0], out[1]};
  };
  const auto reference = render(4096, {3000}, false);
  // Runs far longer than the announced maximum are worked through in pieces.
  EXPECT_EQ(render(64, {3000}, false), reference);
  EXPECT_EQ(render(512, {1, 7, 512, 100, 33}, false), reference);
  EXPECT_EQ(render(256, {256}, true), reference);
}

TEST(LV2Run, AMissingAudioConnectionSilencesTheConnectedOutputs)
{
  for (uint32_t missing = 0; missing < 4; ++missing)
  {
    SCOPED_TRACE(missing);
    Host h;
    ASSERT_TRUE(h.Handle());
    FillSine(h, 64);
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
    EXPECT_NE(h.audio[2][63], 0.0f);
  }
}

TEST(LV2State, SavesTheVST3StateBytesAsOneChunk)
{
  Host h;
  ASSERT_TRUE(h.Handle());
  h.controls[VARNOK::kBoost] = 8.0f;
  h.controls[VARNOK::kFrequency] = 2.0f;
  h.Run(0);
  StateStore store;
  ASSERT_EQ(h.State()->save(h.Handle(), StateStore::Store, &store, 0, nullptr), LV2_STATE_SUCCESS);
  ASSERT_EQ(store.properties.size(), 1u);
  const auto& [key, prop] = *store.properties.begin();
  EXPECT_EQ(key, h.Map().Map((std::string(kVARNOKLV2URI) + "#state").c_str()));
  EXPECT_EQ(prop.type, h.Map().Map(LV2_ATOM__Chunk));
  ASSERT_EQ(prop.bytes.size(), 44u);
  const double expected[5] = {8.0, 2.0, 0.0, 0.0, 1.0};
  EXPECT_EQ(std::memcmp(prop.bytes.data(), expected, 40), 0);
  const int32_t bypassWord = 0;
  EXPECT_EQ(std::memcmp(prop.bytes.data() + 40, &bypassWord, 4), 0);
}

TEST(LV2State, RestoreKeepsExactValuesWherePortsAgreeAndPortsWinElsewhere)
{
  StateStore store;
  {
    Host h;
    ASSERT_TRUE(h.Handle());
    // A value no float port can carry: only the chunk keeps it exact.
    h.Plug()->GetParam(VARNOK::kBoost)->Set(4.37);
    h.Plug()->GetParam(VARNOK::kOutput)->Set(-3.21);
    ASSERT_EQ(h.State()->save(h.Handle(), StateStore::Store, &store, 0, nullptr), LV2_STATE_SUCCESS);
  }
  Host h;
  ASSERT_TRUE(h.Handle());
  FillSine(h, 16);
  h.Run(16);
  // A host restoring its session sets the ports to the saved values (as
  // floats) and hands over the state: the exact doubles stay.
  h.controls[VARNOK::kBoost] = 4.37f;
  h.controls[VARNOK::kOutput] = -3.21f;
  ASSERT_EQ(h.State()->restore(h.Handle(), StateStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kBoost)->Value(), 4.37);
  h.Run(16);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kBoost)->Value(), 4.37);
  EXPECT_EQ(h.Plug()->TargetBoost(), 4.37);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kOutput)->Value(), -3.21);
  h.Run(16);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kBoost)->Value(), 4.37);
  // A port the host moves to another value wins.
  h.controls[VARNOK::kBoost] = 0.0f;
  h.Run(16);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kBoost)->Value(), 0.0);

  // Ports that say something else than the restored values win at the
  // next run, so the plug-in never runs other values than the host shows.
  h.controls[VARNOK::kBoost] = 2.0f;
  h.Run(16);
  ASSERT_EQ(h.State()->restore(h.Handle(), StateStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kBoost)->Value(), 4.37);
  h.Run(16);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kBoost)->Value(), 2.0);
  EXPECT_EQ(h.Plug()->TargetBoost(), 2.0);
  EXPECT_EQ(h.Plug()->GetParam(VARNOK::kOutput)->Value(), -3.21);
}

TEST(LV2State, BadPropertiesAndAMissingMapChangeNothing)
{
  const struct
  {
    const char* name;
    bool present;
    const char* type;
    size_t size;
    LV2_State_Status status;
  } cases[] = {
      {"no property", false, LV2_ATOM__Chunk, 44, LV2_STATE_ERR_NO_PROPERTY},
      {"wrong type", true, LV2_ATOM__Int, 44, LV2_STATE_ERR_BAD_TYPE},
      {"one byte short", true, LV2_ATOM__Chunk, 43, LV2_STATE_ERR_UNKNOWN},
      {"one byte long", true, LV2_ATOM__Chunk, 45, LV2_STATE_ERR_UNKNOWN},
      {"empty", true, LV2_ATOM__Chunk, 0, LV2_STATE_ERR_UNKNOWN},
      {"parameters only", true, LV2_ATOM__Chunk, 40, LV2_STATE_ERR_UNKNOWN},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Host h;
    ASSERT_TRUE(h.Handle());
    h.Plug()->GetParam(VARNOK::kBoost)->Set(12.5);
    StateStore store;
    if (c.present)
    {
      auto& p = store.properties[h.Map().Map((std::string(kVARNOKLV2URI) + "#state").c_str())];
      p.bytes.assign(c.size, 0);  // all zeros: Boost 0 if it were taken
      p.type = h.Map().Map(c.type);
    }
    EXPECT_EQ(h.State()->restore(h.Handle(), StateStore::Retrieve, &store, 0, nullptr), c.status);
    EXPECT_EQ(h.Plug()->GetParam(VARNOK::kBoost)->Value(), 12.5);
  }

  Host unmapped(48000.0, Offer{false, 0, 0});
  ASSERT_TRUE(unmapped.Handle());
  StateStore store;
  EXPECT_EQ(unmapped.State()->save(unmapped.Handle(), StateStore::Store, &store, 0, nullptr), LV2_STATE_ERR_NO_FEATURE);
  EXPECT_TRUE(store.properties.empty());
  EXPECT_EQ(unmapped.State()->restore(unmapped.Handle(), StateStore::Retrieve, &store, 0, nullptr),
            LV2_STATE_ERR_NO_FEATURE);
}
