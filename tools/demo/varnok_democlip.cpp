// varnok_democlip: writes the demo clip (bass line with drums) as a WAV file.
#include "tools/demo/DemoClip.h"
#include "tools/host/AudioFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Accepts the text only when strtod consumes all of it, so "8s" fails. Empty text converts to 0
// and is caught by the sign test, "nan" and "1e999" by isfinite. On failure *value keeps its
// default.
bool ParsePositive(const char* text, double* value)
{
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (*end != '\0' || !std::isfinite(v) || v <= 0.0) return false;
  *value = v;
  return true;
}

// Returns exit code 2 for a bad command line, which sets it apart from the 1 of a failed write.
int Usage(const char* message)
{
  std::fprintf(
      stderr, "varnok_democlip: error: %s\nusage: varnok_democlip OUTPUT.wav [--seconds S] [--rate HZ]\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv)
{
  std::string output;
  double seconds = 8.0;
  double rate = 48000.0;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    // When the option is the last argument, it has no value and falls through to the
    // unknown-option message.
    if ((arg == "--seconds" || arg == "--rate") && i + 1 < argc)
    {
      double* target = arg == "--seconds" ? &seconds : &rate;
      if (!ParsePositive(argv[++i], target)) return Usage((arg + " expects a positive number").c_str());
    }
    else if (!arg.empty() && arg[0] == '-')
      return Usage(("unknown option '" + arg + "'").c_str());
    else if (output.empty())
      output = arg;
    else
      return Usage("more than one output file given");
  }
  if (output.empty()) return Usage("no output file given");
  // The whole-number test makes the later cast to int exact.
  if (seconds > 600.0 || rate < 8000.0 || rate > 384000.0 || rate != std::floor(rate))
    return Usage("the clip must be at most 600 s long, at a whole rate from 8000 to 384000 Hz");

  const demo::StereoClip clip = demo::MakeDemoClip(static_cast<int>(rate), seconds, 0.35);
  vst3host::AudioData audio;
  audio.sampleRate = clip.sampleRate;
  audio.channels = {clip.left, clip.right};
  std::string error;
  // The name's extension picks the container; the samples are 24-bit whichever it is.
  if (!vst3host::WriteAudioFile(output, audio, vst3host::SampleEncoding::kPcm24, &error))
  {
    std::fprintf(stderr, "varnok_democlip: error: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
