// The LV2 run never waits for the main thread (label thread-safety: also run
// under ThreadSanitizer). A run that finds the mutex taken runs on its last
// values and leaves the ports for the next run; runs beside a thread saving
// and restoring states through a slow host make no blocking lock call and no
// allocation, and see each restored state whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/AudioThreadWatch.h"
#include "tests/lv2/LV2TestHost.h"
#include "tests/plugin/WatchedVARNOK.h"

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

// The 44 bytes of a state: five plain values and the (unused) bypass word.
std::vector<unsigned char> StateBytes(const double (&values)[5])
{
  std::vector<unsigned char> bytes(44, 0);
  std::memcpy(bytes.data(), values, 40);
  return bytes;
}

// Every value differs between any two states, so a run that saw part of
// one and part of another shows a mix that is none of them.
const std::vector<unsigned char> kStates[] = {
    StateBytes({-16.0, 0.0, 0.0, 0.0, 1.0}),
    StateBytes({12.5, 3.0, -6.5, 1.0, 0.0}),
    StateBytes({30.0, 6.0, 4.25, 0.0, 1.0}),
    StateBytes({-3.0, 1.0, -20.0, 1.0, 0.0}),
};
constexpr int kNumStates = 4;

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
  void SetUp() override
  {
    // The watch itself: a plain lock on a watched thread is counted.
    std::mutex probe;
    audio_watch::tBlockingLocks = 0;
    {
      audio_watch::Scope watch;
      std::lock_guard<std::mutex> hold(probe);
    }
    ASSERT_EQ(audio_watch::tBlockingLocks, 1);
    audio_watch::tBlockingLocks = 0;
    audio_watch::tAllocations = 0;
  }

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

  std::atomic<bool> held{false}, release{false};
  std::thread mainThread([&] {
    RecursiveMutex::Lock lock(a.Plug()->GetMutex());
    held = true;
    while (!release) std::this_thread::yield();
  });
  while (!held) std::this_thread::yield();
  for (int i = 0; i < VARNOK::kNumParams; ++i) a.controls[i] = moved[i];
  run(1);
  release = true;
  mainThread.join();
  EXPECT_EQ(a.Plug()->blocksOnLastValues, 1);

  for (int i = 0; i < VARNOK::kNumParams; ++i) b.controls[i] = moved[i];
  run(2);
  for (int i = 0; i < VARNOK::kNumParams; ++i)
    EXPECT_EQ(a.Plug()->GetParam(i)->Value(), b.Plug()->GetParam(i)->Value()) << i;

  EXPECT_EQ(audio_watch::tBlockingLocks, 0);
  EXPECT_EQ(audio_watch::tAllocations, 0);
}

// Phase 1: runs with moving ports beside a thread saving and restoring
// states. Phase 2, the ports no longer connected: restores only, so every
// run must run on exactly one of the restored states, and the last restore
// is the final state.
TEST_F(LV2Contention, RunsNeverWaitAndSeeEachRestoredStateWhole)
{
  Host h(48000.0, lv2test::Offer{true, int(kFrames), 0});
  ASSERT_TRUE(h.Handle());
  h.Frames(kFrames);
  WatchedVARNOK* plug = h.Plug();
  const LV2_State_Interface* state = h.State();

  std::vector<WatchedVARNOK::Seen> expected;
  {
    Host reference(48000.0, lv2test::Offer{true, int(kFrames), 0});
    for (const auto& bytes : kStates)
    {
      SlowStore store = StoreOf(reference, bytes);
      ASSERT_EQ(state->restore(reference.Handle(), SlowStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
      expected.push_back(reference.Plug()->Now());
    }
  }

  enum Phase
  {
    kEverything,
    kMainThreadStops,
    kAudioCatchesUp,
    kRestoresOnly,
    kDone
  };
  std::atomic<int> phase{kEverything};
  std::atomic<bool> stateThreadIdle{false};
  long blockingLocks = 0, allocations = 0, runs = 0;

  std::thread audio([&] {
    int tail = 20;
    for (int n = 0; tail > 0; ++n)
    {
      const int now = phase.load();
      if (now == kDone) --tail;
      FillInput(h, n);
      if (now == kEverything)
      {
        h.controls[VARNOK::kBoost] = float(n % 48 - 16);
        h.controls[VARNOK::kFrequency] = float(n % 7);
        h.controls[VARNOK::kOversampling] = float(n % 2);
      }
      if (now == kAudioCatchesUp)
        for (int p = 0; p < VARNOK::kNumParams; ++p) h.Connect(h.ControlPort(p), nullptr);
      {
        audio_watch::Scope watch;
        h.Run(kFrames);
      }
      ++runs;
      if (now == kAudioCatchesUp)
      {
        // Nothing else holds the mutex now: this run took the ports, and
        // the runs until the first restore run on what phase 1 left.
        expected.push_back(plug->Now());
        plug->recording = true;
        phase = kRestoresOnly;
      }
    }
    blockingLocks = audio_watch::tBlockingLocks;
    allocations = audio_watch::tAllocations;
  });

  int lastRestored = -1;
  std::thread saver([&] {
    for (int n = 0; phase.load() == kEverything; ++n)
    {
      SlowStore saved;
      EXPECT_EQ(state->save(h.Handle(), SlowStore::Store, &saved, 0, nullptr), LV2_STATE_SUCCESS);
      ASSERT_EQ(saved.properties.size(), 1u);
      const auto& bytes = saved.properties.begin()->second.bytes;
      EXPECT_EQ(bytes.size(), 44u);
      SlowStore store = StoreOf(h, n % 3 == 0 ? bytes : kStates[n % kNumStates]);
      EXPECT_EQ(state->restore(h.Handle(), SlowStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
    }
    stateThreadIdle = true;
    while (phase.load() != kRestoresOnly) std::this_thread::yield();
    for (int n = 0; n < 120; ++n)
    {
      lastRestored = (n * 3 + 1) % kNumStates;
      SlowStore store = StoreOf(h, kStates[lastRestored]);
      EXPECT_EQ(state->restore(h.Handle(), SlowStore::Retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    phase = kDone;
  });

  // Phase 1 lasts as long as a few hundred saves and restores.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  phase = kMainThreadStops;
  while (!stateThreadIdle) std::this_thread::yield();
  phase = kAudioCatchesUp;
  saver.join();
  audio.join();

  EXPECT_EQ(blockingLocks, 0) << "the audio thread made a blocking lock call";
  EXPECT_EQ(allocations, 0) << "the audio thread allocated";
  EXPECT_GT(runs, 0);
  RecordProperty("runs", std::to_string(runs));
  RecordProperty("runsOnLastValues", std::to_string(plug->blocksOnLastValues));

  ASSERT_FALSE(plug->seen.empty());
  for (size_t i = 0; i < plug->seen.size(); ++i)
  {
    bool whole = false;
    for (const auto& e : expected) whole = whole || plug->seen[i] == e;
    ASSERT_TRUE(whole) << "run " << i << " saw part of a state";
  }
  ASSERT_GE(lastRestored, 0);
  lv2test::StateStore final;
  ASSERT_EQ(state->save(h.Handle(), lv2test::StateStore::Store, &final, 0, nullptr), LV2_STATE_SUCCESS);
  ASSERT_EQ(final.properties.size(), 1u);
  EXPECT_EQ(final.properties.begin()->second.bytes, kStates[lastRestored]);
}

}  // namespace
