// The state save runs beside the audio thread (the format allows it): a
// host thread saving while another runs blocks with moving ports. Run under
// ThreadSanitizer by the thread-safety stage of scripts/test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/plugin/LV2TestHost.h"

TEST(LV2Threads, SaveBesideRunSeesWholeStates)
{
  lv2test::Host h(48000.0, lv2test::Offer{true, 256, 0});
  ASSERT_TRUE(h.Handle());
  h.Frames(256);
  for (size_t i = 0; i < 256; ++i) h.audio[0][i] = h.audio[1][i] = float(0.3 * std::sin(0.02 * double(i)));
  const LV2_State_Interface* state = h.State();
  std::atomic<bool> running{true};
  std::thread audio([&] {
    for (int n = 0; n < 400; ++n)
    {
      h.controls[VARNOK::kBoost] = float(n % 48 - 16);
      h.controls[VARNOK::kFrequency] = float(n % 7);
      h.Run(256);
    }
    running = false;
  });
  int saves = 0;
  while (running)
  {
    lv2test::StateStore store;
    ASSERT_EQ(state->save(h.Handle(), lv2test::StateStore::Store, &store, 0, nullptr), LV2_STATE_SUCCESS);
    ASSERT_EQ(store.properties.size(), 1u);
    const auto& bytes = store.properties.begin()->second.bytes;
    ASSERT_EQ(bytes.size(), 44u);
    double boost = 0.0;
    std::memcpy(&boost, bytes.data(), sizeof(boost));
    // One of the values the ports carried, never a torn one.
    EXPECT_EQ(boost, std::floor(boost));
    EXPECT_GE(boost, -16.0);
    EXPECT_LE(boost, 31.0);
    ++saves;
  }
  audio.join();
  EXPECT_GT(saves, 0);
}
