// The CLAP process never waits for the main thread (label thread-safety:
// also run under ThreadSanitizer). A block that finds the mutex taken runs
// on its last values and keeps the host's values for the next block; blocks
// with moving values beside a thread that saves and loads states through
// slow streams and sends editor edits make no blocking lock call and no
// allocation, and see each loaded state whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "framework/clap/ClapPluginFactory.h"
#include "plugin/VARNOK/VARNOKCLAP.h"
#include "plugin/VARNOK/VARNOKParamTexts.h"
#include "tests/framework/clap/ClapTestHost.h"
#include "tests/plugin/ContentionRun.h"

namespace {

constexpr uint32_t kFrames = 256;

WatchedVARNOK* gMade = nullptr;
IEffectCLAP* MakeWatched()
{
  gMade = new WatchedVARNOK;
  gMade->SetParamTexts(VARNOKParamTexts());
  return gMade;
}

const clap_plugin_factory_t* WatchedFactory()
{
  return ClapPluginFactory::Describe(VARNOKCLAPDescriptor(), MakeWatched);
}

// A host, its watched plug-in and the buffers and lists of its blocks. The
// lists are filled before a block and only read inside it, so a block
// allocates nothing of the host's.
struct Rig
{
  Rig() : host(WatchedFactory()), plug(gMade) { host.Activate(48000.0, kFrames); }
  void Fill(int n)
  {
    for (uint32_t i = 0; i < kFrames; ++i)
    {
      buffers.in32[0][i] = float(0.3 * std::sin(0.021 * double(i + uint32_t(n) * kFrames)));
      buffers.in32[1][i] = float(0.2 * std::sin(0.013 * double(i + uint32_t(n) * kFrames) + 1.0));
    }
  }
  void Run()
  {
    clap_process_t p = buffers.Process(kFrames, false, in, out);
    {
      audio_watch::Scope watch;
      host.plugin->process(host.plugin, &p);
    }
    out.seen.clear();
  }
  claptest::Host host;
  WatchedVARNOK* plug;
  claptest::Buffers buffers;
  claptest::InEvents in;
  claptest::OutEvents out;
};

std::vector<unsigned char> State(int idx, int32_t bypassWord = 0)
{
  return contention::StateBytes(contention::kStateValues[idx], bypassWord);
}

// A host's stream that is slow to take and give bytes, a few at a time.
claptest::Stream SlowStream(std::vector<unsigned char> bytes = {})
{
  claptest::Stream s;
  s.bytes = std::move(bytes);
  s.perCall = 7;
  return s;
}

bool Load(Rig& r, const std::vector<unsigned char>& bytes)
{
  claptest::Stream s = SlowStream(bytes);
  const clap_istream_t in = s.In();
  std::this_thread::sleep_for(std::chrono::microseconds(20));
  return r.host.state->load(r.host.plugin, &in);
}

class CLAPContention : public ::testing::Test
{
protected:
  void SetUp() override { contention::ExpectTheWatchCountsALock(); }
};

// Block A finds the mutex held by another thread (as during a load) while
// its host sent new values; block B's host sent none. Both must agree bit
// for bit, and at the next block, the mutex free, A takes the kept values
// as B takes the same values sent then.
TEST_F(CLAPContention, ABlockBesideAHeldMutexRunsOnLastValuesAndTakesTheValuesNext)
{
  Rig a, b;
  const double moved[VARNOK::kNumParams] = {20.0, 5.0, -12.0, 1.0, 1.0};
  auto run = [&](int n) {
    a.Fill(n);
    b.Fill(n);
    a.Run();
    b.Run();
    for (int c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(a.buffers.out32[c][i], b.buffers.out32[c][i]) << "block " << n << " " << i;
  };
  a.in.Value(VARNOK::kBoost, 6.0);
  b.in.Value(VARNOK::kBoost, 6.0);
  run(0);
  a.in.Clear();
  b.in.Clear();
  {
    contention::HeldElsewhere loading(a.plug->GetMutex());
    for (int i = 0; i < VARNOK::kNumParams; ++i) a.in.Value(static_cast<clap_id>(i), moved[i], uint32_t(i * 40));
    run(1);
    a.in.Clear();
  }
  EXPECT_EQ(a.plug->blocksOnLastValues, 1);
  for (int i = 0; i < VARNOK::kNumParams; ++i) b.in.Value(static_cast<clap_id>(i), moved[i]);
  run(2);
  for (int i = 0; i < VARNOK::kNumParams; ++i)
    EXPECT_EQ(a.plug->GetParam(i)->Value(), b.plug->GetParam(i)->Value()) << i;
  EXPECT_EQ(audio_watch::tBlockingLocks, 0);
  EXPECT_EQ(audio_watch::tAllocations, 0);
}

// Phase 1: blocks with moving values beside a thread that saves and loads
// states and sends editor edits; then loads only, so every block must run
// on one whole state and the last is the final state.
TEST_F(CLAPContention, BlocksNeverWaitAndSeeEachLoadedStateWhole)
{
  Rig r;
  std::vector<WatchedVARNOK::Seen> wholeStates;
  {
    Rig reference;
    for (int k = 0; k < contention::kNumStates; ++k)
    {
      ASSERT_TRUE(Load(reference, State(k)));
      wholeStates.push_back(reference.plug->Now());
    }
  }

  contention::Phases phases;
  std::thread audio([&] {
    for (int n = 0; phases.Running(); ++n)
    {
      const int now = phases.BlockStarts();
      r.Fill(n);
      r.in.Clear();
      if (now == contention::Phases::kEverything)
      {
        r.in.Value(VARNOK::kBoost, double(n % 48 - 16), uint32_t(n % kFrames));
        r.in.Value(VARNOK::kFrequency, double(n % 7), 17);
        r.in.Value(VARNOK::kOversampling, double(n % 2), 200);
      }
      r.Run();
      phases.BlockEnded(now, *r.plug, wholeStates);
    }
    phases.AudioEnds();
  });

  int lastLoaded = -1;
  std::thread mainThread([&] {
    for (int n = 0; phases.InPhaseOne(); ++n)
    {
      claptest::Stream saved = SlowStream();
      const clap_ostream_t out = saved.Out();
      EXPECT_TRUE(r.host.state->save(r.host.plugin, &out));
      EXPECT_EQ(saved.bytes.size(), 44u);
      EXPECT_TRUE(Load(r, n % 3 == 0 ? saved.bytes : State(n % contention::kNumStates)));
      // An edit from the editor, as a drag sends it.
      r.plug->BeginInformHostOfParamChange(VARNOK::kOutput);
      r.plug->SetParameterFromGUI(VARNOK::kOutput, double(n % 11) / 10.0);
      r.plug->EndInformHostOfParamChange(VARNOK::kOutput);
    }
    phases.StandStill();
    for (int n = 0; n < contention::kRestores; ++n)
    {
      lastLoaded = contention::RestoredState(n);
      EXPECT_TRUE(Load(r, State(lastLoaded)));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    phases.RestoresEnd();
  });

  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  phases.EndPhaseOne();
  mainThread.join();
  audio.join();

  contention::ExpectNeverWaitedAndWholeStates(phases, *r.plug, wholeStates);
  ASSERT_GE(lastLoaded, 0);
  claptest::Stream final = SlowStream();
  const clap_ostream_t out = final.Out();
  ASSERT_TRUE(r.host.state->save(r.host.plugin, &out));
  EXPECT_EQ(final.bytes, State(lastLoaded));
}

}  // namespace
