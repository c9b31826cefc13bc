// Reading and writing audio files through libsndfile. Samples are kept as
// 64-bit numbers, one vector per channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vst3host {

struct AudioData
{
  int sampleRate = 0;
  std::vector<std::vector<double>> channels;

  int NumChannels() const { return static_cast<int>(channels.size()); }
  int64_t NumFrames() const { return channels.empty() ? 0 : static_cast<int64_t>(channels[0].size()); }
};

// How samples are stored in the written file.
enum class SampleEncoding
{
  kDefault,  // 32-bit float for WAV, 24-bit integers for FLAC
  kPcm16,
  kPcm24,
  kFloat,
  kDouble,
};

// Parses "pcm16", "pcm24", "float" or "double".
bool ParseSampleEncoding(const std::string& text, SampleEncoding* encoding);

// Reads any file libsndfile understands (WAV, FLAC, AIFF, ...).
bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error);

// The container follows the file name: ".wav" or ".flac".
bool WriteAudioFile(const std::string& path, const AudioData& audio, SampleEncoding encoding, std::string* error);

}  // namespace vst3host
