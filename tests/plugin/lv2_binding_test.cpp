// VARNOK through its LV2 module's descriptor as a host drives it: the chain's
// targets from instantiation and the control ports, the chain's output over
// runs of any length, and VARNOK's state chunk. The binding's own rules
// (refusals, stepping, missing connections, bad state) are tested on the
// fixture effect in tests/framework/lv2.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/plugin/LV2TestHost.h"
#include "util/denormalmode.h"

using lv2test::Host;
using lv2test::Offer;
using lv2test::StateStore;

namespace {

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

TEST(LV2Instantiate, TheDefaultPresetSetsTheChainsTargetsBeforeTheFirstRun)
{
  for (const Offer offer : {Offer{false, 0, 0}, Offer{true, 256, 64}})
  {
    Host h(44100.0, offer);
    ASSERT_TRUE(h.Handle());
    EXPECT_EQ(h.Plug()->TargetFrequency(), 60.0);
    EXPECT_EQ(h.Plug()->TargetBoost(), -16.0);
    EXPECT_EQ(h.Plug()->TargetOutputGain(), 1.0);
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

  // A stepped port value takes the nearest step, and its corner.
  h.controls[VARNOK::kFrequency] = 5.4f;
  h.Run(32);
  EXPECT_EQ(h.Plug()->TargetFrequency(), 160.0);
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

#if VARNOK_HAS_MXCSR
// run sets flush-to-zero for its own work only: the host's MXCSR is back
// when it returns, also from a run it cannot process.
TEST(LV2Run, TheHostsFloatingPointModeSurvivesARun)
{
  Host h;
  ASSERT_TRUE(h.Handle());
  FillSine(h, 64);
  const unsigned original = _mm_getcsr();
  for (unsigned host : {0x1f80u, 0x9fc0u, 0x3f80u})  // default; already flushing; rounding down
  {
    _mm_setcsr(host);
    h.Run(64);
    const unsigned afterRun = _mm_getcsr();
    h.Connect(0, nullptr);
    h.Run(64);  // silenced: an input is missing
    const unsigned afterSilenced = _mm_getcsr();
    h.Connect(0, h.Audio(0));
    _mm_setcsr(original);
    EXPECT_EQ(afterRun, host) << std::hex << host;
    EXPECT_EQ(afterSilenced, host) << std::hex << host;
  }
}
#endif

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
