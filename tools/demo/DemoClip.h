// A short bass line with drums, synthesised so that the demo needs nothing
// from outside: 120 beats per minute, four bars of 4/4, stereo.
#pragma once

#include <vector>

namespace demo {

struct StereoClip
{
  int sampleRate = 48000;
  std::vector<double> left;
  std::vector<double> right;
};

// `seconds` of music at `sampleRate`, peak at `peak` (linear, full scale 1).
StereoClip MakeDemoClip(int sampleRate, double seconds, double peak);

}  // namespace demo
