// audio_ratio A B FROM TO EXPECTED TOLERANCE: the RMS ratio of B to A over
// seconds [FROM, TO), all channels; exit 0 when it lies within TOLERANCE
// (relative) of EXPECTED. Prints the ratio either way.
#include "tools/host/AudioFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
  if (argc != 7)
  {
    std::fprintf(stderr, "usage: audio_ratio A B FROM TO EXPECTED TOLERANCE\n");
    return 2;
  }
  vst3host::AudioData a, b;
  std::string error;
  if (!vst3host::ReadAudioFile(argv[1], &a, &error) || !vst3host::ReadAudioFile(argv[2], &b, &error))
  {
    std::fprintf(stderr, "audio_ratio: %s\n", error.c_str());
    return 2;
  }
  const double from = std::atof(argv[3]), to = std::atof(argv[4]);
  const double expected = std::atof(argv[5]), tolerance = std::atof(argv[6]);
  double ea = 0.0, eb = 0.0;
  for (int c = 0; c < a.NumChannels() && c < b.NumChannels(); ++c)
  {
    const auto first = static_cast<size_t>(from * a.sampleRate);
    const auto last = static_cast<size_t>(to * a.sampleRate);
    for (size_t i = first; i < last && i < a.channels[c].size() && i < b.channels[c].size(); ++i)
    {
      ea += a.channels[c][i] * a.channels[c][i];
      eb += b.channels[c][i] * b.channels[c][i];
    }
  }
  if (ea <= 0.0)
  {
    std::fprintf(stderr, "audio_ratio: '%s' is silent in that span\n", argv[1]);
    return 1;
  }
  const double ratio = std::sqrt(eb / ea);
  const bool ok = std::fabs(ratio - expected) <= tolerance * expected;
  std::printf("%s: RMS of %s / %s = %.5f (expected %.5f +- %.1f%%)\n",
              ok ? "ok" : "FAIL",
              argv[2],
              argv[1],
              ratio,
              expected,
              tolerance * 100.0);
  return ok ? 0 : 1;
}
