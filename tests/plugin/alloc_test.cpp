// process allocates nothing: this program replaces the global allocation
// functions with counting ones and counts across whole runs of blocks,
// including automation, host bypass, preset changes and Oversampling flips.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "framework/BundleRegistry.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "tests/FreeingDeletes.h"
#include "tests/framework/vst3/FakeHost.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
// A nothrow allocation of exactly this many bytes fails (0: none does).
std::atomic<std::size_t> gFailNothrowSize{0};

void* CountedAlloc(std::size_t size)
{
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Out of line, as FreeingDeletes.h's: inlined, g++ warns of mismatched
// allocation functions.
[[gnu::noinline]] void* operator new(std::size_t size)
{
  return CountedAlloc(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size)
{
  return CountedAlloc(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (size == gFailNothrowSize.load(std::memory_order_relaxed)) return nullptr;
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
  return operator new(size, tag);
}

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

enum class Scenario
{
  kStatic,
  kAutomated,
  kOversamplingFlips,
  kHostBypassAndPreset
};

struct Case
{
  const char* name;
  Scenario scenario;
  int32 sampleSize;
  int frames;
  bool withEditor;  // the pictures found in the built bundle: process feeds the controls
};

class AllocationTest : public ::testing::TestWithParam<Case>
{};

template <typename Sample>
long CountAllocations(VARNOK* plug, const Case& c)
{
  fakehost::Block<Sample> block(c.frames);
  fakehost::ParamChanges changes;
  for (int i = 0; i < c.frames; ++i) block.in[0][size_t(i)] = block.in[1][size_t(i)] = Sample(0.2 * std::sin(0.01 * i));

  gAllocations = 0;
  for (int n = 0; n < 64; ++n)
  {
    changes.Clear();
    switch (c.scenario)
    {
      case Scenario::kStatic: break;
      case Scenario::kAutomated:
        changes.Add(0, {0.1, 0.02 * n});
        changes.Add(1, {(n % 7) / 6.0});
        changes.Add(2, {0.5 + 0.005 * n});
        break;
      case Scenario::kOversamplingFlips: changes.Add(3, {double(n % 2)}); break;
      case Scenario::kHostBypassAndPreset:
        changes.Add(IEffectVST3::kBypassParamID, {double(n % 2)});
        if (n % 5 == 0) changes.Add(IEffectVST3::kPresetParamID, {0.0});
        break;
    }
    block.data.inputParameterChanges = &changes;
    // Only the process call counts: building the queues is the host's.
    gCounting = true;
    plug->process(block.data);
    gCounting = false;
  }
  return gAllocations.load();
}

TEST_P(AllocationTest, ProcessAllocatesNothing)
{
  const Case& c = GetParam();
  // Pictures once decoded stay cached for the process, so a case without
  // the editor only means its pictures were never registered before.
  if (c.withEditor)
  {
    ASSERT_TRUE(RegisterBundle(kVARNOKBundleID, VARNOK_BUNDLE_PATH));
  }
  fakehost::HostApp app;
  VARNOK* plug = MakePlug();
  if (c.withEditor)
  {
    ASSERT_NE(plug->GetGUI(), nullptr);
  }
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  plug->activateBus(kAudio, kInput, 0, true);
  plug->activateBus(kAudio, kOutput, 0, true);
  ProcessSetup setup = fakehost::MakeSetup(48000.0, 512, c.sampleSize);
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  plug->setActive(true);

  const long allocations =
      c.sampleSize == kSample64 ? CountAllocations<double>(plug, c) : CountAllocations<float>(plug, c);
  EXPECT_EQ(allocations, 0);

  plug->setActive(false);
  plug->terminate();
  plug->release();
}

// An object whose oversamplers could not be allocated is refused at set-up
// (setupProcessing and setActive fail), rather than left to leave its output
// buffers unwritten; a later set-up with memory to spare succeeds.
TEST(ConstructionWithoutMemory, SetUpRefusesAnObjectWithoutItsOversamplers)
{
  fakehost::HostApp app;
  VARNOK* plug = MakePlug();
  ASSERT_NE(plug, nullptr);
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  ProcessSetup setup = fakehost::MakeSetup(48000.0, 512, kSample64);
  gFailNothrowSize = sizeof(OverSampler<double>);
  EXPECT_EQ(plug->setupProcessing(setup), kOutOfMemory);
  EXPECT_EQ(plug->setActive(true), kOutOfMemory);
  gFailNothrowSize = 0;
  EXPECT_FALSE(plug->HoldsChain());

  EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
  EXPECT_EQ(plug->setActive(true), kResultOk);
  EXPECT_TRUE(plug->HoldsChain());
  EXPECT_EQ(plug->OversamplingFactor(), 0);
  plug->setActive(false);
  plug->terminate();
  plug->release();
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, AllocationTest,
    ::testing::Values(Case{"static64", Scenario::kStatic, kSample64, 512, false},
                      Case{"static32", Scenario::kStatic, kSample32, 512, false},
                      Case{"automated32", Scenario::kAutomated, kSample32, 512, false},
                      Case{"automated32WithEditor", Scenario::kAutomated, kSample32, 512, true},
                      Case{"oversamplingFlips64", Scenario::kOversamplingFlips, kSample64, 512, false},
                      Case{"oversamplingFlips32LongBlocks", Scenario::kOversamplingFlips, kSample32, 1500, false},
                      Case{"hostBypassAndPreset32WithEditor", Scenario::kHostBypassAndPreset, kSample32, 512, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
