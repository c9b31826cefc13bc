// The VST 3 process never waits for the main thread (label thread-safety:
// also run under ThreadSanitizer). A block that finds the mutex taken runs
// on its last values and keeps the host's changes for the next block; blocks
// run beside a thread restoring states and an editor whose host is slow to
// take its edits make no blocking lock call and no allocation, and see each
// restored state whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/BundleRegistry.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "tests/AudioThreadWatch.h"
#include "tests/framework/vst3/FakeHost.h"
#include "tests/plugin/WatchedVARNOK.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kFrames = 256;

// A set-up plug-in with its editor (so blocks also push into controls),
// released at the end of the test.
class HostedPlug
{
public:
  explicit HostedPlug(IComponentHandler* handler = nullptr)
  {
    plug = new WatchedVARNOK;
    EXPECT_EQ(plug->initialize(&app), kResultOk);
    plug->activateBus(kAudio, kInput, 0, true);
    plug->activateBus(kAudio, kOutput, 0, true);
    plug->setComponentHandler(handler);
    ProcessSetup setup = fakehost::MakeSetup(48000.0, kFrames, kSample32);
    EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
    plug->setActive(true);
  }
  ~HostedPlug()
  {
    plug->setActive(false);
    plug->setComponentHandler(nullptr);
    plug->terminate();
    plug->release();
  }
  HostedPlug(const HostedPlug&) = delete;
  HostedPlug& operator=(const HostedPlug&) = delete;

  std::vector<unsigned char> Save()
  {
    fakehost::ByteStream saved;
    static_cast<IEditController*>(plug)->getState(&saved);
    return saved.bytes;
  }

  fakehost::HostApp app;
  WatchedVARNOK* plug = nullptr;
};

void FillInput(fakehost::Block<float>& block, int n)
{
  for (int i = 0; i < kFrames; ++i)
  {
    block.in[0][size_t(i)] = 0.3f * std::sin(0.021f * float(i + n * kFrames));
    block.in[1][size_t(i)] = 0.2f * std::sin(0.013f * float(i + n * kFrames) + 1.0f);
  }
}

// The 44 bytes of a state: five plain values, then the host-bypass word.
std::vector<unsigned char> StateBytes(const double (&values)[5], int32 hostBypass)
{
  std::vector<unsigned char> bytes(44);
  std::memcpy(bytes.data(), values, 40);
  std::memcpy(bytes.data() + 40, &hostBypass, 4);
  return bytes;
}

// Every value differs between any two states, so a block that saw part of
// one and part of another shows a mix that is none of them.
const std::vector<unsigned char> kStates[] = {
    StateBytes({-16.0, 0.0, 0.0, 0.0, 1.0}, 0),
    StateBytes({12.5, 3.0, -6.5, 1.0, 0.0}, 0),
    StateBytes({30.0, 6.0, 4.25, 0.0, 1.0}, 1),
    StateBytes({-3.0, 1.0, -20.0, 1.0, 0.0}, 0),
};
constexpr int kNumStates = 4;

// A host that takes its time over each edit, as one that records
// automation or updates its own display might.
class SlowHandler : public fakehost::ComponentHandler
{
public:
  tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override
  {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    return ComponentHandler::performEdit(id, v);
  }
};

// A stream that delivers slowly, as one read from disk might.
class SlowStream : public fakehost::ByteStream
{
public:
  using ByteStream::ByteStream;
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    return ByteStream::read(buffer, numBytes, numBytesRead);
  }
};

class Contention : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // With the built bundle's pictures the plug-in has its editor.
    ASSERT_TRUE(RegisterBundle(kVARNOKBundleID, VARNOK_BUNDLE_PATH));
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
};

// Plug-in A's second block finds the mutex held by another thread (as during
// a restore) and carries host changes; B's second block carries none. Their
// third blocks are the other way round. Each pair of blocks must agree bit for
// bit: A ran on its last values and applied the kept changes one block late.
TEST_F(Contention, BlockBesideAHeldMutexRunsOnLastValuesAndAppliesTheHostsChangesNext)
{
  HostedPlug a, b;
  fakehost::Block<float> blockA(kFrames), blockB(kFrames);
  fakehost::ParamChanges first, moved, none;
  first.Add(VARNOK::kBoost, {0.4, 0.7});
  first.Add(VARNOK::kOversampling, {1.0});
  moved.Add(VARNOK::kBoost, {0.2});
  moved.Add(VARNOK::kFrequency, {0.1, 0.5});
  moved.Add(VARNOK::kOutput, {0.3});
  moved.Add(VARNOK::kOversampling, {0.0});
  moved.Add(IEffectVST3::kBypassParamID, {1.0, 0.0});

  auto run = [&](int n, fakehost::ParamChanges& changesA, fakehost::ParamChanges& changesB) {
    FillInput(blockA, n);
    FillInput(blockB, n);
    blockA.data.inputParameterChanges = &changesA;
    blockB.data.inputParameterChanges = &changesB;
    {
      audio_watch::Scope watch;
      ASSERT_EQ(a.plug->process(blockA.data), kResultOk);
    }
    ASSERT_EQ(b.plug->process(blockB.data), kResultOk);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(blockA.out[c][size_t(i)], blockB.out[c][size_t(i)]) << "block " << n << " channel " << c << " " << i;
  };

  run(0, first, first);

  std::atomic<bool> held{false}, release{false};
  std::thread mainThread([&] {
    RecursiveMutex::Lock lock(a.plug->GetMutex());
    held = true;
    while (!release) std::this_thread::yield();
  });
  while (!held) std::this_thread::yield();
  run(1, moved, none);
  release = true;
  mainThread.join();
  EXPECT_EQ(a.plug->blocksOnLastValues, 1);
  EXPECT_EQ(a.plug->GetParam(VARNOK::kBoost)->Value(), b.plug->GetParam(VARNOK::kBoost)->Value()) << "not yet applied";

  run(2, none, moved);
  EXPECT_EQ(a.plug->blocksOnLastValues, 1);
  for (int i = 0; i < VARNOK::kNumParams; ++i)
    EXPECT_EQ(a.plug->GetParam(i)->Value(), b.plug->GetParam(i)->Value()) << i;
  EXPECT_EQ(a.Save(), b.Save());

  EXPECT_EQ(audio_watch::tBlockingLocks, 0);
  EXPECT_EQ(audio_watch::tAllocations, 0);
}

// Phase 1: blocks with host automation beside an editor (gestures to a slow
// host) and a thread saving and restoring states (from a slow stream).
// Phase 2, after the audio thread has applied what phase 1 left: restores
// only, so every block must run on exactly one of the restored states, and
// the last restore is the final state.
TEST_F(Contention, BlocksNeverWaitAndSeeEachRestoredStateWhole)
{
  SlowHandler handler;
  HostedPlug hosted(&handler);
  WatchedVARNOK* plug = hosted.plug;

  // What a block runs on after each state (and, added by the audio thread,
  // after phase 1), and the state back from a save.
  std::vector<WatchedVARNOK::Seen> expected;
  {
    HostedPlug reference;
    for (const auto& state : kStates)
    {
      fakehost::ByteStream in(state);
      ASSERT_EQ(static_cast<IEditController*>(reference.plug)->setState(&in), kResultOk);
      expected.push_back(reference.plug->Now());
      ASSERT_EQ(reference.Save(), state);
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
  long blockingLocks = 0, allocations = 0, blocks = 0;

  std::thread audio([&] {
    fakehost::Block<float> block(kFrames);
    fakehost::ParamChanges changes;
    int tail = 20;
    for (int n = 0; tail > 0; ++n)
    {
      const int now = phase.load();
      if (now == kDone) --tail;
      FillInput(block, n);
      changes.Clear();
      if (now == kEverything)
      {
        changes.Add(VARNOK::kBoost, {double(n % 10) / 10.0});
        changes.Add(VARNOK::kOversampling, {double(n % 2)});
        changes.Add(IEffectVST3::kBypassParamID, {(n % 7) == 0 ? 1.0 : 0.0});
      }
      block.data.inputParameterChanges = &changes;
      {
        audio_watch::Scope watch;
        plug->process(block.data);
      }
      ++blocks;
      if (now == kAudioCatchesUp)
      {
        // Nothing else holds the mutex now: this block applied whatever
        // phase 1 left kept, and the blocks until the first restore run on
        // what phase 1 left.
        expected.push_back(plug->Now());
        plug->recording = true;
        phase = kRestoresOnly;
      }
    }
    blockingLocks = audio_watch::tBlockingLocks;
    allocations = audio_watch::tAllocations;
  });

  std::thread editor([&] {
    for (int n = 0; n < 150; ++n)
    {
      const int idx = n % 3;  // Boost, Frequency, Output
      plug->BeginInformHostOfParamChange(idx);
      for (int k = 0; k < 3; ++k) plug->SetParameterFromGUI(idx, double((n + k) % 10) / 10.0);
      plug->EndInformHostOfParamChange(idx);
    }
  });

  int lastRestored = -1;
  std::thread state([&] {
    IEditController* controller = plug;
    IComponent* component = plug;
    for (int n = 0; phase.load() == kEverything; ++n)
    {
      const std::vector<unsigned char> saved = hosted.Save();
      EXPECT_EQ(saved.size(), 44u);
      SlowStream in(n % 3 == 0 ? saved : kStates[n % kNumStates]);
      EXPECT_EQ(n % 2 ? controller->setState(&in) : component->setState(&in), kResultOk);
    }
    stateThreadIdle = true;
    while (phase.load() != kRestoresOnly) std::this_thread::yield();
    for (int n = 0; n < 120; ++n)
    {
      lastRestored = (n * 3 + 1) % kNumStates;
      SlowStream in(kStates[lastRestored]);
      EXPECT_EQ(controller->setState(&in), kResultOk);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    phase = kDone;
  });

  editor.join();
  phase = kMainThreadStops;
  while (!stateThreadIdle) std::this_thread::yield();
  phase = kAudioCatchesUp;
  state.join();
  audio.join();

  EXPECT_EQ(blockingLocks, 0) << "the audio thread made a blocking lock call";
  EXPECT_EQ(allocations, 0) << "the audio thread allocated";
  EXPECT_GT(blocks, 0);
  RecordProperty("blocks", std::to_string(blocks));
  RecordProperty("blocksOnLastValues", std::to_string(plug->blocksOnLastValues));

  ASSERT_FALSE(plug->seen.empty());
  for (size_t i = 0; i < plug->seen.size(); ++i)
  {
    bool whole = false;
    for (const auto& e : expected) whole = whole || plug->seen[i] == e;
    ASSERT_TRUE(whole) << "block " << i << " saw part of a state";
  }
  ASSERT_GE(lastRestored, 0);
  EXPECT_EQ(hosted.Save(), kStates[lastRestored]);

  // Each gesture reached the host whole and in order.
  ASSERT_EQ(handler.edits.size(), 150u * 5u);
  for (size_t g = 0; g < 150; ++g)
  {
    const ParamID id = ParamID(g % 3);
    const char kinds[] = {'b', 'p', 'p', 'p', 'e'};
    for (size_t k = 0; k < 5; ++k)
    {
      const fakehost::Edit& edit = handler.edits[g * 5 + k];
      ASSERT_EQ(edit.kind, kinds[k]) << "gesture " << g;
      ASSERT_EQ(edit.id, id) << "gesture " << g;
      if (edit.kind == 'p')
      {
        ASSERT_EQ(edit.value, double((g + k - 1) % 10) / 10.0) << "gesture " << g;
      }
    }
  }
}

}  // namespace
