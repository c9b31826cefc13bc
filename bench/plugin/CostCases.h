// The cases of the cost table, shared by the table of the module's chain
// (cost_table.cpp) and the command-line host's cost command, which times a
// built module through the plug-in interfaces (on Windows under Wine too):
// 60 s of stereo audio at 48 kHz in 512-frame blocks, 32-bit buffers, the
// same noise and the same parameter queues in both.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace cost_cases {

inline constexpr double kRate = 48000.0;
inline constexpr int kFrames = 512;
inline constexpr double kAudioSeconds = 60.0;
inline constexpr int kBlocks = int(kAudioSeconds * kRate) / kFrames;  // 5625
inline constexpr int kNoiseBlocks = 64;                               // a pool the input cycles through

enum class Input
{
  kNoise,
  kSilence
};

struct Case
{
  const char* name;
  bool oversampled;
  bool automated;
  Input input;
};

inline constexpr Case kCases[] = {
    {"1x, static, noise", false, false, Input::kNoise},
    {"16x, static, noise", true, false, Input::kNoise},
    {"1x, automated (Boost, Frequency, Output every block)", false, true, Input::kNoise},
    {"16x, automated", true, true, Input::kNoise},
    {"1x, 60 s of digital silence from the start", false, false, Input::kSilence},
};
inline constexpr int kNumCases = sizeof kCases / sizeof kCases[0];

// Uniform noise in [-0.5, 0.5), the same for every run: kNoiseBlocks blocks,
// each the left channel's kFrames samples, then the right's.
inline std::vector<float> NoisePool()
{
  std::vector<float> pool(std::size_t(kNoiseBlocks) * kFrames * 2);
  std::uint32_t state = 12345u;
  for (float& v : pool)
  {
    state = state * 1664525u + 1013904223u;
    v = float(double(state >> 8) / 16777216.0 - 0.5);
  }
  return pool;
}

// The first block's queues: Oversampling (0 or 1) and Boost, one point each.
inline constexpr double kFirstBoost = 0.6;

// An automated case's queues in block n > 0: Boost, Frequency and Output
// (normalized), each two points, at offsets 0 and 1.
struct MovingValues
{
  double boost[2], frequency[2], output[2];
};
inline MovingValues MovingValuesAt(int n)
{
  return {{0.2, 0.5 + 0.4 * std::sin(0.01 * double(n))},
          {0.0, double(n % 7) / 6.0},
          {0.4, 0.5 + 0.1 * std::sin(0.02 * double(n))}};
}

}  // namespace cost_cases
