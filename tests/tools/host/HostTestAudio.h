// Small audio fixtures for the host tests, written with the host's own
// audio-file code.
#pragma once

#include "tools/host/AudioFile.h"

#include <sndfile.h>

#include <cmath>
#include <string>

inline vst3host::AudioData SineAudio(int channels, int rate, double seconds, double hz, double amplitude)
{
  vst3host::AudioData a;
  a.sampleRate = rate;
  const auto frames = static_cast<size_t>(seconds * rate);
  a.channels.assign(channels, std::vector<double>(frames));
  for (int c = 0; c < channels; ++c)
    for (size_t i = 0; i < frames; ++i)
      a.channels[c][i] = amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate + 0.5 * c);
  return a;
}

inline bool WriteDoubleWav(const std::string& path, const vst3host::AudioData& a)
{
  std::string error;
  return vst3host::WriteAudioFile(path, a, vst3host::SampleEncoding::kDouble, &error);
}

// Any container and encoding libsndfile knows, for input formats the host
// itself does not write.
inline bool WriteWithSndfile(const std::string& path, const vst3host::AudioData& a, int format)
{
  SF_INFO info{};
  info.samplerate = a.sampleRate;
  info.channels = a.NumChannels();
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<double> interleaved;
  for (int64_t i = 0; i < a.NumFrames(); ++i)
    for (int c = 0; c < a.NumChannels(); ++c) interleaved.push_back(a.channels[c][static_cast<size_t>(i)]);
  const bool ok = sf_writef_double(f, interleaved.data(), a.NumFrames()) == a.NumFrames();
  return sf_close(f) == 0 && ok;
}

inline vst3host::AudioData ReadAudio(const std::string& path)
{
  vst3host::AudioData a;
  std::string error;
  vst3host::ReadAudioFile(path, &a, &error);
  return a;
}

// Amplitude ratio of `out` to `in` over frames [from, to) of channel c,
// negative when the polarity is inverted (the two correlate negatively).
// Phase shifts below a quarter turn keep the sign.
inline double GainAgainst(const vst3host::AudioData& in, const vst3host::AudioData& out, int c, size_t from, size_t to)
{
  double xy = 0.0, xx = 0.0, yy = 0.0;
  for (size_t i = from; i < to; ++i)
  {
    xy += in.channels[c][i] * out.channels[c][i];
    xx += in.channels[c][i] * in.channels[c][i];
    yy += out.channels[c][i] * out.channels[c][i];
  }
  if (xx <= 0.0) return 0.0;
  return (xy < 0.0 ? -1.0 : 1.0) * std::sqrt(yy / xx);
}
