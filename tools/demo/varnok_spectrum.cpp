// varnok_spectrum: a before/after spectrum picture (PNG) of two audio files,
// with the level change per frequency band printed to standard output.
#include "tools/demo/Spectrum.h"
#include "tools/host/AudioFile.h"

#include <cstdio>
#include <string>

namespace {

// Keeps the legend short: "/tmp/a.wav" becomes "a.wav", and a name without a slash stays whole.
std::string BaseName(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv)
{
  // Filled in order: before, after, output picture.
  std::string files[3];
  int given = 0;
  std::string title = "Spectrum before and after";
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    // A trailing --title without text fails this test and is reported as an unknown option.
    if (arg == "--title" && i + 1 < argc)
      title = argv[++i];
    else if (!arg.empty() && arg[0] == '-')
    {
      std::fprintf(stderr, "varnok_spectrum: error: unknown option '%s'\n", arg.c_str());
      return 2;
    }
    else if (given < 3)
      files[given++] = arg;
    else
      given = 4;
  }
  // A fourth file sets the count to 4 without being stored, so too many files fail here just as
  // too few do.
  if (given != 3)
  {
    std::fprintf(stderr,
                 "varnok_spectrum: error: expected three files\n"
                 "usage: varnok_spectrum BEFORE AFTER OUTPUT.png [--title TEXT]\n");
    return 2;
  }

  std::string error;
  vst3host::AudioData before, after;
  // The second file is read only if the first succeeded, so the message belongs to the file that
  // failed.
  if (!vst3host::ReadAudioFile(files[0], &before, &error) || !vst3host::ReadAudioFile(files[1], &after, &error))
  {
    std::fprintf(stderr, "varnok_spectrum: error: %s\n", error.c_str());
    return 1;
  }
  // About 1.46 Hz per bin at 48000 Hz, fine enough for 27 bins in the lowest band of the table.
  // The files may differ in rate, since bands are given in Hz and each spectrum converts them with
  // its own bin width.
  constexpr int kFftSize = 32768;
  const demo::Spectrum a = demo::AverageSpectrum(before.channels, before.sampleRate, kFftSize);
  const demo::Spectrum b = demo::AverageSpectrum(after.channels, after.sampleRate, kFftSize);

  demo::SpectrumPlot plot;
  plot.title = title;
  plot.beforeLabel = "before: " + BaseName(files[0]);
  plot.afterLabel = "after: " + BaseName(files[1]);
  if (!demo::WriteSpectrumPng(files[2], a, b, plot, &error))
  {
    std::fprintf(stderr, "varnok_spectrum: error: %s\n", error.c_str());
    return 1;
  }

  const double bands[][2] = {{20, 60}, {60, 120}, {120, 250}, {250, 1000}, {1000, 4000}, {4000, 16000}};
  std::printf("band (Hz)       before (dB)  after (dB)  change (dB)\n");
  for (const auto& band : bands)
  {
    // The change is after minus before: -30.0 and -24.0 print +6.0. A band silent in both files
    // reads the floor twice and shows no change.
    const double x = a.BandLevelDb(band[0], band[1]);
    const double y = b.BandLevelDb(band[0], band[1]);
    std::printf("%5.0f - %-5.0f   %9.1f  %10.1f  %+10.1f\n", band[0], band[1], x, y, y - x);
  }
  return 0;
}
