// The LV2 run never waits for the main thread (label thread-safety: also run
// under ThreadSanitizer). A run that finds the mutex taken runs on its last
// values and leaves the ports for the next run; runs beside a thread saving
// and restoring states through a slow host make no blocking lock call and no
// allocation, and see each restored state whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/ContentionRun.h"
#include "tests/plugin/LV2TestHost.h"

namespace {

constexpr uint32_t kFrames = 256;

IEffectLV2* MakeWatched()
{
  return new WatchedVARNOK;
}

const LV2_Descriptor* WatchedDescriptor()
{
  return LV2PluginDescriptor::Describe(kVARNOKLV2URI, MakeWatched);
}

using Host = lv2test::BasicHost<WatchedVARNOK, WatchedDescriptor>;

void FillInput(Host& h, int n)
{
  for (uint32_t i = 0; i < kFrames; ++i)
  {
    h.audio[0][i] = float(0.3 * std::sin(0.021 * double(i + uint32_t(n) * kFrames)));
    h.audio[1][i] = float(0.2 * std::sin(0.013 * double(i + uint32_t(n) * kFrames) + 1.0));
  }
}

// The restored states; this binding's bypass word is always 0.
std::vector<unsigned char> State(int idx)
{
  return contention::StateBytes(contention::kStateValues[idx], 0);
}

// A host's state map that is slow to hand over and to take values.
struct SlowStore : lv2test::StateStore
{
  static LV2_State_Status Store(LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                                uint32_t flags)
  {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    return StateStore::Store(h, key, value, size, type, flags);
  }
  static const void* Retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
  {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    return StateStore::Retrieve(h, key, size, type, flags);
  }
};

class LV2Contention : public ::testing::Test
{
protected:
  void SetUp() override { contention::ExpectTheWatchCountsALock(); }

  // A store holding one state under the plug-in's key.
  static SlowStore StoreOf(Host& h, const std::vector<unsigned char>& bytes)
  {
    SlowStore store;
    auto& p = store.properties[h.Map().Map((std::string(kVARNOKLV2URI) + "#state").c_str())];
    p.bytes = bytes;
    p.type = h.Map().Map(LV2_ATOM__Chunk);
    return store;
  }
};

// Run A finds the mutex held by another thread (as during a restore) while
// its ports moved; run B's ports did not move. Both must agree bit for bit,
// and at the next run, the mutex free, A takes the ports as B does.
TEST_F(LV2Contention, RunBesideAHeldMutexRunsOnLastValuesAndTakesThePortsNext)
{
  Host a(48000.0, lv2test::Offer{true, int(kFrames), 0});
  Host b(48000.0, lv2test::Offer{true, int(kFrames), 0});
  ASSERT_TRUE(a.Handle() && b.Handle());
  a.Frames(kFrames);
  b.Frames(kFrames);
  auto run = [&](int n) {
    FillInput(a, n);
    FillInput(b, n);
    {
      audio_watch::Scope watch;
      a.Run(kFrames);
    }
    b.Run(kFrames);
    for (uint32_t c = 2; c < 4; ++c)
      for (uint32_t i = 0; i < kFrames; ++i) ASSERT_EQ(a.audio[c][i], b.audio[c][i]) << "run " << n << " " << i;
  };
  const float moved[VARNOK::kNumParams] = {20.0f, 5.0f, -12.0f, 1.0f, 1.0f};

  a.controls[VARNOK::kBoost] = b.controls[VARNOK::kBoost] = 6.0f;
  run(0);

  {
    contention::HeldElsewhere restoring(a.Plug()->GetMutex());
    for (int i = 0; i < VARNOK::kNumParams; ++i) a.controls[i] = moved[i];
    run(1);
  }
  EXPECT_EQ(a.Plug()->blocksOnLastValues, 1);

  for (int i = 0; i < VARNOK::kNumParams; ++i) b.controls[i] = moved[i];
  run(2);
  for (int i = 0; i < VARNOK::kNumParams; ++i)
    EXPECT_EQ(a.Plug()->GetParam(i)->Value(), b.Plug()->GetParam(i)->Value()) << i;

  EXPECT_EQ(audio_watch::tBlockingLocks, 0);
  EXPECT_EQ(audio_watch::tAllocations, 0);
}

// Phase 1: runs with moving ports (the host's edits) beside a thread saving
// and restoring states; the ports are disconnected when it ends, so that only
// the restores move the parameters in phase 2.
TEST_F(LV2Contention, RunsNeverWaitAndSeeEachRestoredStateWhole)
{
  Host h(48000.0, lv2test::Offer{true, int(kFrames), 0});
  ASSERT_TRUE(h.Handle());
  h.Frames(kFrames);
  WatchedVARNOK* plug = h.Plug();
  const LV2_State_Interface* state = h.State();

  std::vector<WatchedVARNOK::Seen> wholeStates;
  {
    Host reference(48000.0, lv2test::Offer{true, int(kFrames), 0});
    for (int k = 0; k < contention::kNumStates; ++k)
    {
      SlowStore store = StoreOf(reference, State(k));
      ASSERT_EQ(state->restore(reference.Handle(), SlowStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
      wholeStates.push_back(reference.Plug()->Now());
    }
  }

  contention::Phases phases;
  std::thread audio([&] {
    for (int n = 0; phases.Running(); ++n)
    {
      const int now = phases.BlockStarts();
      FillInput(h, n);
      if (now == contention::Phases::kEverything)
      {
        h.controls[VARNOK::kBoost] = float(n % 48 - 16);
        h.controls[VARNOK::kFrequency] = float(n % 7);
        h.controls[VARNOK::kOversampling] = float(n % 2);
      }
      if (now == contention::Phases::kAudioCatchesUp)
        for (int p = 0; p < VARNOK::kNumParams; ++p) h.Connect(h.ControlPort(p), nullptr);
      {
        audio_watch::Scope watch;
        h.Run(kFrames);
      }
      phases.BlockEnded(now, *plug, wholeStates);
    }
    phases.AudioEnds();
  });

  int lastRestored = -1;
  std::thread saver([&] {
    for (int n = 0; phases.InPhaseOne(); ++n)
    {
      SlowStore saved;
      EXPECT_EQ(state->save(h.Handle(), SlowStore::Store, &saved, 0, nullptr), LV2_STATE_SUCCESS);
      ASSERT_EQ(saved.properties.size(), 1u);
      const auto& bytes = saved.properties.begin()->second.bytes;
      EXPECT_EQ(bytes.size(), 44u);
      SlowStore store = StoreOf(h, n % 3 == 0 ? bytes : State(n % contention::kNumStates));
      EXPECT_EQ(state->restore(h.Handle(), SlowStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
    }
    phases.StandStill();
    for (int n = 0; n < contention::kRestores; ++n)
    {
      lastRestored = contention::RestoredState(n);
      SlowStore store = StoreOf(h, State(lastRestored));
      EXPECT_EQ(state->restore(h.Handle(), SlowStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    phases.RestoresEnd();
  });

  // Phase 1 lasts as long as a few hundred saves and restores.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  phases.EndPhaseOne();
  saver.join();
  audio.join();

  contention::ExpectNeverWaitedAndWholeStates(phases, *plug, wholeStates);
  ASSERT_GE(lastRestored, 0);
  lv2test::StateStore final;
  ASSERT_EQ(state->save(h.Handle(), lv2test::StateStore::Store, &final, 0, nullptr), LV2_STATE_SUCCESS);
  ASSERT_EQ(final.properties.size(), 1u);
  EXPECT_EQ(final.properties.begin()->second.bytes, State(lastRestored));
}

}  // namespace
