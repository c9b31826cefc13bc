/*
 * Moves audio between files and AudioData through libsndfile, converting between interleaved
 * frames and one vector per channel. Both directions work through a buffer of kChunkFrames frames,
 * so that buffer does not grow with the recording. Failures come back as false with a message; a
 * failed read may leave partial samples in audio, and a failed write a partial file.
 */
#include "tools/host/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

namespace vst3host {

namespace {

// A dot before the last slash belongs to a folder, so "a.b/clip" has no extension, while
// "take.WAV" gives "wav".
std::string LowerExtension(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII names can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

constexpr sf_count_t kChunkFrames = 8192;

}  // namespace

bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error)
{
  // Must start zeroed: libsndfile reads the format field on opening and expects 0 there for files
  // that describe themselves.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
  {
    *error = "cannot read audio file '" + path + "': " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1)
  {
    sf_close(file);
    *error = "audio file '" + path + "' has no channels or no sample rate";
    return false;
  }
  audio->sampleRate = info.samplerate;
  audio->channels.assign(info.channels, {});
  // The header's frame count only saves reallocations; the length comes from the frames actually
  // read.
  if (info.frames > 0)
    for (auto& ch : audio->channels) ch.reserve(static_cast<size_t>(info.frames));

  std::vector<double> interleaved(static_cast<size_t>(kChunkFrames) * info.channels);
  sf_count_t got;
  while ((got = sf_readf_double(file, interleaved.data(), kChunkFrames)) > 0)
  {
    for (sf_count_t f = 0; f < got; ++f)
      for (int c = 0; c < info.channels; ++c)
        audio->channels[c].push_back(interleaved[static_cast<size_t>(f) * info.channels + c]);
  }
  // The loop ends with 0 both at the end of the file and on an error, so the status tells them
  // apart. It has to be fetched before the handle is closed.
  const int status = sf_error(file);
  sf_close(file);
  if (status != SF_ERR_NO_ERROR)
  {
    *error = "audio file '" + path + "' is damaged: " + sf_error_number(status);
    return false;
  }
  return true;
}

bool WriteAudioFile(const std::string& path, const AudioData& audio, SampleEncoding encoding, std::string* error)
{
  const std::string ext = LowerExtension(path);
  int container;
  if (ext == "wav")
    container = SF_FORMAT_WAV;
  else if (ext == "flac")
    container = SF_FORMAT_FLAC;
  else
  {
    *error = "cannot write '" + path + "': the output file name must end in .wav or .flac";
    return false;
  }
  // Resolved before the switch, so its kDefault case is not reached.
  if (encoding == SampleEncoding::kDefault)
    encoding = container == SF_FORMAT_FLAC ? SampleEncoding::kPcm24 : SampleEncoding::kFloat;
  int subtype = SF_FORMAT_FLOAT;
  switch (encoding)
  {
    case SampleEncoding::kPcm16: subtype = SF_FORMAT_PCM_16; break;
    case SampleEncoding::kPcm24: subtype = SF_FORMAT_PCM_24; break;
    case SampleEncoding::kFloat: subtype = SF_FORMAT_FLOAT; break;
    case SampleEncoding::kDouble: subtype = SF_FORMAT_DOUBLE; break;
    case SampleEncoding::kDefault: break;
  }
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.NumChannels();
  info.format = container | subtype;
  // Checked before opening for writing, which would empty an existing file. FLAC with float
  // samples, for example, stops here.
  if (!sf_format_check(&info))
  {
    *error = "cannot write '" + path + "': that sample format does not fit this file type";
    return false;
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file)
  {
    *error = "cannot write audio file '" + path + "': " + sf_strerror(nullptr);
    return false;
  }
  // Integer formats clip instead of wrapping around.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

  const int nch = audio.NumChannels();
  // The first channel sets the length, so the others must be at least as long.
  const int64_t frames = audio.NumFrames();
  std::vector<double> interleaved(static_cast<size_t>(kChunkFrames) * nch);
  bool ok = true;
  for (int64_t start = 0; start < frames && ok; start += kChunkFrames)
  {
    // 20000 frames go out as blocks of 8192, 8192 and 3616.
    const int64_t n = std::min<int64_t>(kChunkFrames, frames - start);
    for (int64_t f = 0; f < n; ++f)
      for (int c = 0; c < nch; ++c)
        interleaved[static_cast<size_t>(f) * nch + c] = audio.channels[c][static_cast<size_t>(start + f)];
    ok = sf_writef_double(file, interleaved.data(), n) == n;
  }
  // Closes after a failed write too, and its result counts, because buffered data may reach the
  // disk only now.
  const int closeStatus = sf_close(file);
  if (!ok || closeStatus != 0)
  {
    *error = "cannot write audio file '" + path + "': write failed";
    return false;
  }
  return true;
}

}  // namespace vst3host
