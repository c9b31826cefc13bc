// The heap an instance holds: a set-up VST 3 instance whose editor is closed
// stays within a small budget (the pictures, cached once per process, aside),
// and the editor's drawing surface lives only while its window is open.
// When memory runs out during set-up, the host hears of it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/BundleRegistry.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "tests/FailingAllocator.h"
#include "tests/HeapInUse.h"
#include "tests/framework/vst3/FakeHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr long long kInstanceBudget = 256 * 1024;

struct Instance
{
  explicit Instance(VARNOK* made = MakePlug()) : plug(made) {}

  fakehost::HostApp app;
  VARNOK* plug;
  bool initialized = plug && plug->initialize(&app) == kResultOk;

  // The host's set-up after initialize; the result of the first call that
  // fails.
  tresult SetUp(int32 sampleSize = kSample64)
  {
    if (!initialized) return kResultFalse;
    plug->activateBus(kAudio, kInput, 0, true);
    plug->activateBus(kAudio, kOutput, 0, true);
    ProcessSetup setup = fakehost::MakeSetup(48000.0, 512, sampleSize);
    const tresult r = plug->setupProcessing(setup);
    if (r != kResultOk) return r;
    return plug->setActive(true);
  }
  ~Instance()
  {
    if (!plug) return;
    plug->setActive(false);
    plug->terminate();
    plug->release();
  }
};

// An impulse and a tone through 16x, then 1x: what a set-up instance renders.
std::vector<double> Render(VARNOK* plug)
{
  std::vector<double> rendered;
  fakehost::Block<double> block(512);
  fakehost::ParamChanges changes;
  for (int mode = 1; mode >= 0; --mode)
  {
    for (int i = 0; i < 512; ++i) block.in[0][size_t(i)] = block.in[1][size_t(i)] = 0.3 * std::sin(0.05 * i);
    block.in[0][0] = 1.0;
    changes.Clear();
    changes.Add(VARNOK::kOversampling, {double(mode)});
    changes.Add(VARNOK::kBoost, {0.7});
    block.data.inputParameterChanges = &changes;
    plug->process(block.data);
    rendered.insert(rendered.end(), block.out[0].begin(), block.out[0].end());
  }
  return rendered;
}

class InstanceMemory : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // The pictures are decoded once per process and stay cached: the first
    // instance loads them, so the instances measured after it do not.
    ASSERT_TRUE(RegisterBundle(kVARNOKBundleID, VARNOK_BUNDLE_PATH));
    Instance first;
    ASSERT_EQ(first.SetUp(), kResultOk);
  }
};

TEST_F(InstanceMemory, SetUpInstanceWithClosedEditorStaysWithinBudget)
{
  if (HeapBytesInUse() < 0) GTEST_SKIP() << "this C library does not report the heap in use";
  for (int32 sampleSize : {kSample32, kSample64})
  {
    const long long before = HeapBytesInUse();
    long long held = 0;
    bool hasEditor = false, hasBackBuffer = true;
    {
      Instance instance;
      ASSERT_EQ(instance.SetUp(sampleSize), kResultOk);
      Render(instance.plug);
      held = HeapBytesInUse() - before;
      const IGraphics* graphics = GetGraphics(instance.plug);
      hasEditor = graphics != nullptr;
      hasBackBuffer = graphics && graphics->GetBackBuffer() != nullptr;
    }
    std::printf("a set-up instance holds %lld bytes (%d-bit host buffers)\n", held, sampleSize == kSample64 ? 64 : 32);
    EXPECT_TRUE(hasEditor);
    EXPECT_FALSE(hasBackBuffer) << "no drawing surface while no window shows the editor";
    EXPECT_LE(held, kInstanceBudget);
  }
}

// Every allocation of the set-up calls, made to fail in turn: each time the
// host either gets an error from setupProcessing or setActive, or an
// instance that renders exactly what a well-fed one does, 16x included.
TEST_F(InstanceMemory, AnAllocationThatFailsDuringSetUpIsReported)
{
  std::vector<double> expected;
  long total = 0;
  {
    Instance instance;
    ASSERT_TRUE(instance.initialized);
    const long start = failing_allocator::gAllocations.load();
    ASSERT_EQ(instance.SetUp(), kResultOk);
    total = failing_allocator::gAllocations.load() - start;
    expected = Render(instance.plug);
  }
  ASSERT_GT(total, 0);

  int refused = 0;
  for (long k = 0; k < total; ++k)
  {
    Instance instance;
    ASSERT_TRUE(instance.initialized);
    failing_allocator::gFailAt = failing_allocator::gAllocations.load() + k;
    const tresult result = instance.SetUp();
    failing_allocator::gFailAt = -1;
    if (result != kResultOk)
    {
      EXPECT_EQ(result, kOutOfMemory) << "allocation " << k;
      ++refused;
      continue;
    }
    EXPECT_EQ(Render(instance.plug), expected) << "allocation " << k << " failed, yet set-up succeeded";
  }
  std::printf("%d of the %ld set-up allocations, made to fail, refuse the set-up\n", refused, total);
  EXPECT_GT(refused, 0);
}

// Every allocation of the creation, made to fail in turn: no object (or one
// whose set-up fails), or one that sets up and renders what a well-fed one
// does (perhaps without its editor). Never a crash.
TEST_F(InstanceMemory, AnAllocationThatFailsDuringCreationIsReported)
{
  std::vector<double> expected;
  long total = 0;
  {
    const long start = failing_allocator::gAllocations.load();
    VARNOK* plug = MakePlug();
    total = failing_allocator::gAllocations.load() - start;
    ASSERT_NE(plug, nullptr);
    plug->release();
    Instance instance;
    ASSERT_EQ(instance.SetUp(), kResultOk);
    expected = Render(instance.plug);
  }
  int refused = 0;
  for (long k = 0; k < total; ++k)
  {
    failing_allocator::gFailAt = failing_allocator::gAllocations.load() + k;
    VARNOK* plug = MakePlug();
    failing_allocator::gFailAt = -1;
    Instance instance(plug);
    if (!plug || instance.SetUp() != kResultOk)
    {
      ++refused;
      continue;
    }
    EXPECT_EQ(Render(instance.plug), expected) << "allocation " << k << " failed, yet the object was made";
  }
  std::printf("%d of the %ld creation allocations, made to fail, refuse the object\n", refused, total);
  EXPECT_GT(refused, 0);
}

}  // namespace
