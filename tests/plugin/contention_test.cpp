// The VST 3 process never waits for the main thread (label thread-safety:
// also run under ThreadSanitizer). A block that finds the mutex taken runs
// on its last values and keeps the host's changes for the next block; blocks
// run beside a thread restoring states and an editor whose host is slow to
// take its edits make no blocking lock call and no allocation, and see each
// restored state whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "framework/BundleRegistry.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "tests/framework/vst3/FakeHost.h"
#include "tests/plugin/ContentionRun.h"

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
    // As the module's maker does.
    EXPECT_TRUE(AttachVARNOKEditor(plug));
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

// The restored states; the third sets the host bypass.
std::vector<unsigned char> State(int idx)
{
  return contention::StateBytes(contention::kStateValues[idx], idx == 2 ? 1 : 0);
}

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
    contention::ExpectTheWatchCountsALock();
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

  {
    contention::HeldElsewhere restoring(a.plug->GetMutex());
    run(1, moved, none);
  }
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
TEST_F(Contention, BlocksNeverWaitAndSeeEachRestoredStateWhole)
{
  SlowHandler handler;
  HostedPlug hosted(&handler);
  WatchedVARNOK* plug = hosted.plug;

  // What a block runs on after each state (and, added by the audio thread,
  // after phase 1), and the state back from a save.
  std::vector<WatchedVARNOK::Seen> wholeStates;
  {
    HostedPlug reference;
    for (int k = 0; k < contention::kNumStates; ++k)
    {
      fakehost::ByteStream in(State(k));
      ASSERT_EQ(static_cast<IEditController*>(reference.plug)->setState(&in), kResultOk);
      wholeStates.push_back(reference.plug->Now());
      ASSERT_EQ(reference.Save(), State(k));
    }
  }

  contention::Phases phases;
  std::thread audio([&] {
    fakehost::Block<float> block(kFrames);
    fakehost::ParamChanges changes;
    for (int n = 0; phases.Running(); ++n)
    {
      const int now = phases.BlockStarts();
      FillInput(block, n);
      changes.Clear();
      if (now == contention::Phases::kEverything)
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
      phases.BlockEnded(now, *plug, wholeStates);
    }
    phases.AudioEnds();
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
    for (int n = 0; phases.InPhaseOne(); ++n)
    {
      const std::vector<unsigned char> saved = hosted.Save();
      EXPECT_EQ(saved.size(), 44u);
      SlowStream in(n % 3 == 0 ? saved : State(n % contention::kNumStates));
      EXPECT_EQ(n % 2 ? controller->setState(&in) : component->setState(&in), kResultOk);
    }
    phases.StandStill();
    for (int n = 0; n < contention::kRestores; ++n)
    {
      lastRestored = contention::RestoredState(n);
      SlowStream in(State(lastRestored));
      EXPECT_EQ(controller->setState(&in), kResultOk);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    phases.RestoresEnd();
  });

  editor.join();
  phases.EndPhaseOne();
  state.join();
  audio.join();

  contention::ExpectNeverWaitedAndWholeStates(phases, *plug, wholeStates);
  ASSERT_GE(lastRestored, 0);
  EXPECT_EQ(hosted.Save(), State(lastRestored));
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
