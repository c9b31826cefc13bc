#pragma once
// The settings the format tests render one clip with through more than one
// build, whose samples must agree: plain values whose normalized forms are
// exact, so that every host hands the plug-in the same doubles; and the
// check that two renders agree.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/tools/host/HostTestAudio.h"

struct SameRenderCase
{
  const char* name;
  std::vector<std::pair<std::string, std::string>> set;  // parameter name, plain value
};

inline const std::vector<SameRenderCase>& SameRenderCases()
{
  static const std::vector<SameRenderCase> cases = {
      {"defaults", {}},
      {"low end at 120 Hz, oversampled",
       {{"Boost", "8"}, {"Frequency", "3"}, {"Output", "-15"}, {"Oversampling", "1"}}},
      {"full boost at 180 Hz", {{"Boost", "32"}, {"Frequency", "6"}, {"Output", "-30"}}},
      {"bypassed", {{"Boost", "-4"}, {"Output", "7.5"}, {"Bypass", "0"}}},
  };
  return cases;
}

// Every sample of the two renders equal, and the output not the input.
inline void ExpectSameRender(const std::string& a, const std::string& b, const vst3host::AudioData& in)
{
  const vst3host::AudioData x = ReadAudio(a);
  const vst3host::AudioData y = ReadAudio(b);
  ASSERT_EQ(x.NumChannels(), 2);
  ASSERT_EQ(y.NumChannels(), 2);
  ASSERT_EQ(x.NumFrames(), in.NumFrames());
  ASSERT_EQ(y.NumFrames(), in.NumFrames());
  for (int ch = 0; ch < 2; ++ch)
  {
    EXPECT_NE(x.channels[ch], in.channels[ch]);
    for (size_t i = 0; i < x.channels[ch].size(); ++i)
      ASSERT_EQ(x.channels[ch][i], y.channels[ch][i]) << a << " / " << b << ", channel " << ch << " frame " << i;
  }
}
