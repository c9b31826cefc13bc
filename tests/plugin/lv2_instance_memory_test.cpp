// The heap an LV2 instance holds, and what an instantiate that runs out of
// memory returns: a NULL handle, never an instance that runs 16x as 1x. The
// UI's copy of the plug-in, which only draws the editor, holds no signal
// chain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "framework/BundleRegistry.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "tests/FailingAllocator.h"
#include "tests/HeapInUse.h"
#include "tests/plugin/LV2TestHost.h"

namespace {

constexpr long long kInstanceBudget = 256 * 1024;

// An impulse and a tone through 16x, then 1x: what an instantiated object
// renders, driven through the calls the descriptor forwards.
std::vector<float> Render(IEffectLV2* plug)
{
  std::vector<float> audio[4];
  for (auto& a : audio) a.assign(512, 0.0f);
  float controls[VARNOK::kNumParams];
  for (int i = 0; i < VARNOK::kNumParams; ++i) controls[i] = float(plug->GetParam(i)->GetDefault());
  for (uint32_t p = 0; p < 4; ++p) plug->ConnectPort(p, audio[p].data());
  for (int i = 0; i < VARNOK::kNumParams; ++i) plug->ConnectPort(plug->Layout().Control(i), &controls[i]);
  plug->Activate();
  controls[VARNOK::kBoost] = 12.0f;
  std::vector<float> rendered;
  for (int mode = 1; mode >= 0; --mode)
  {
    for (int i = 0; i < 512; ++i) audio[0][size_t(i)] = audio[1][size_t(i)] = float(0.3 * std::sin(0.05 * i));
    audio[0][0] = 1.0f;
    controls[VARNOK::kOversampling] = float(mode);
    plug->Run(512);
    rendered.insert(rendered.end(), audio[2].begin(), audio[2].end());
  }
  plug->Deactivate();
  return rendered;
}

TEST(LV2InstanceMemory, InstanceStaysWithinBudget)
{
  if (HeapBytesInUse() < 0) GTEST_SKIP() << "this C library does not report the heap in use";
  {
    lv2test::Host warmUp;
  }  // the process-wide first uses
  const long long before = HeapBytesInUse();
  long long held = 0;
  {
    lv2test::Host h;
    ASSERT_TRUE(h.Handle());
    Render(h.Plug());
    held = HeapBytesInUse() - before;
  }
  std::printf("an instantiated LV2 instance holds %lld bytes\n", held);
  EXPECT_LE(held, kInstanceBudget);
}

TEST(LV2InstanceMemory, TheUIsCopyHoldsNoChain)
{
  if (HeapBytesInUse() < 0) GTEST_SKIP() << "this C library does not report the heap in use";
  ASSERT_TRUE(RegisterBundle(kVARNOKBundleID, VARNOK_LV2_BUNDLE));
  for (int round = 0; round < 2; ++round)  // the first decodes the cached pictures
  {
    const long long before = HeapBytesInUse();
    IEffectLV2* model = MakeVARNOKLV2();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(AttachVARNOKEditor(model));
    const long long held = HeapBytesInUse() - before;
    EXPECT_FALSE(static_cast<VARNOK*>(model)->HoldsChain());
    if (round == 1)
    {
      std::printf("the UI's copy with its closed editor holds %lld bytes\n", held);
      EXPECT_LE(held, kInstanceBudget);
    }
    delete model;
  }
}

// Every allocation of the binding's instantiate, made to fail in turn: a
// refusal, or an instance that renders exactly what a well-fed one does.
TEST(LV2InstanceMemory, AnAllocationThatFailsDuringInstantiateIsReported)
{
  lv2test::URIDMap map;
  const LV2_Feature* features[] = {map.Feature(), nullptr};
  const std::string key = LV2PluginDescriptor::StateKey(kVARNOKLV2URI);
  std::vector<float> expected;
  long total = 0;
  {
    IEffectLV2* plug = MakeVARNOKLV2();
    ASSERT_NE(plug, nullptr);
    const long start = failing_allocator::gAllocations.load();
    const char* why = "";
    ASSERT_TRUE(plug->Instantiate(48000.0, key.c_str(), features, &why));
    total = failing_allocator::gAllocations.load() - start;
    expected = Render(plug);
    delete plug;
  }
  ASSERT_GT(total, 0);

  int refused = 0;
  for (long k = 0; k < total; ++k)
  {
    IEffectLV2* plug = MakeVARNOKLV2();
    ASSERT_NE(plug, nullptr);
    failing_allocator::gFailAt = failing_allocator::gAllocations.load() + k;
    const char* why = "";
    const bool instantiated = plug->Instantiate(48000.0, key.c_str(), features, &why);
    failing_allocator::gFailAt = -1;
    if (!instantiated)
    {
      EXPECT_STREQ(why, "out of memory") << "allocation " << k;
      ++refused;
    }
    else
    {
      EXPECT_EQ(Render(plug), expected) << "allocation " << k << " failed, yet instantiate succeeded";
    }
    delete plug;
  }
  std::printf("%d of the %ld instantiate allocations, made to fail, refuse it\n", refused, total);
  EXPECT_GT(refused, 0);
}

}  // namespace
