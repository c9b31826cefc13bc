#pragma once
// What the contention tests of both formats share: the states they restore,
// the phases of a run of blocks beside a busy main thread, and the checks at
// the end. Phase 1: the audio thread moves parameters while main-thread work
// runs (state saves and restores, edits). Then the main-thread work stands
// still while the audio thread runs one block, which applies whatever phase 1
// left, and phase 2 restores states only, so every block must run on exactly
// one of them and the last one is the final state. Includes AudioThreadWatch.h:
// include it in exactly one file of a test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/AudioThreadWatch.h"
#include "tests/HeldElsewhere.h"
#include "util/mutex.h"
#include "tests/plugin/WatchedVARNOK.h"

namespace contention {

// The 44 bytes of a state: five plain values, then the host-bypass word.
inline std::vector<unsigned char> StateBytes(const double (&values)[5], int32_t bypassWord)
{
  std::vector<unsigned char> bytes(44);
  std::memcpy(bytes.data(), values, 40);
  std::memcpy(bytes.data() + 40, &bypassWord, 4);
  return bytes;
}

// Every value differs between any two states, so a block that saw part of
// one and part of another shows a mix that is none of them.
constexpr int kNumStates = 4;
inline const double kStateValues[kNumStates][5] = {
    {-16.0, 0.0, 0.0, 0.0, 1.0},
    {12.5, 3.0, -6.5, 1.0, 0.0},
    {30.0, 6.0, 4.25, 0.0, 1.0},
    {-3.0, 1.0, -20.0, 1.0, 0.0},
};

// Phase 2's restores, in an order that visits every state.
constexpr int kRestores = 120;
inline int RestoredState(int n)
{
  return (n * 3 + 1) % kNumStates;
}

// The watch itself counts a plain lock on a watched thread; afterwards the
// calling thread's counts start from zero.
inline void ExpectTheWatchCountsALock()
{
  std::mutex probe;
  audio_watch::tBlockingLocks = 0;
  {
    audio_watch::Scope watch;
    std::lock_guard<std::mutex> hold(probe);
  }
  EXPECT_EQ(audio_watch::tBlockingLocks, 1);
  audio_watch::tBlockingLocks = 0;
  audio_watch::tAllocations = 0;
}

using ::HeldElsewhere;

class Phases
{
public:
  enum Phase
  {
    kEverything,
    kMainThreadStops,
    kAudioCatchesUp,
    kRestoresOnly,
    kDone
  };

  // Audio thread: whether to run another block (a few more after the
  // restores end), and the phase that block belongs to.
  bool Running() const { return mTail > 0; }
  int BlockStarts()
  {
    const int now = mPhase.load();
    if (now == kDone) --mTail;
    return now;
  }
  // Audio thread, after a block of phase now. The catching-up block ran with
  // nothing else holding the mutex: what a block runs on from now until the
  // first restore is what phase 1 left, one more whole state.
  void BlockEnded(int now, WatchedVARNOK& plug, std::vector<WatchedVARNOK::Seen>& wholeStates)
  {
    ++blocks;
    if (now != kAudioCatchesUp) return;
    wholeStates.push_back(plug.Now());
    plug.recording = true;
    mPhase = kRestoresOnly;
  }
  // Audio thread, when it has finished.
  void AudioEnds()
  {
    blockingLocks = audio_watch::tBlockingLocks;
    allocations = audio_watch::tAllocations;
  }

  // State thread.
  bool InPhaseOne() const { return mPhase.load() == kEverything; }
  void StandStill()
  {
    mStateThreadIdle = true;
    while (mPhase.load() != kRestoresOnly) std::this_thread::yield();
  }
  void RestoresEnd() { mPhase = kDone; }

  // Test thread, once the other main-thread work has ended.
  void EndPhaseOne()
  {
    mPhase = kMainThreadStops;
    while (!mStateThreadIdle) std::this_thread::yield();
    mPhase = kAudioCatchesUp;
  }

  // Read after the audio thread has been joined.
  long blockingLocks = 0, allocations = 0, blocks = 0;

private:
  std::atomic<int> mPhase{kEverything};
  std::atomic<bool> mStateThreadIdle{false};
  int mTail = 20;
};

// After the threads have been joined: the audio thread never waited nor
// allocated, and every block it noted ran on one whole state.
inline void ExpectNeverWaitedAndWholeStates(const Phases& phases, const WatchedVARNOK& plug,
                                            const std::vector<WatchedVARNOK::Seen>& wholeStates)
{
  EXPECT_EQ(phases.blockingLocks, 0) << "the audio thread made a blocking lock call";
  EXPECT_EQ(phases.allocations, 0) << "the audio thread allocated";
  EXPECT_GT(phases.blocks, 0);
  ::testing::Test::RecordProperty("blocks", std::to_string(phases.blocks));
  ::testing::Test::RecordProperty("blocksOnLastValues", std::to_string(plug.blocksOnLastValues));
  ASSERT_FALSE(plug.seen.empty());
  for (size_t i = 0; i < plug.seen.size(); ++i)
  {
    bool whole = false;
    for (const auto& state : wholeStates) whole = whole || plug.seen[i] == state;
    ASSERT_TRUE(whole) << "block " << i << " saw part of a state";
  }
}

}  // namespace contention
