// Audio files where libsndfile is not available (the Windows build): WAV
// only, 16/24/32-bit integer or 32/64-bit float samples, read and written
// here. Integer samples read as value / 2^(bits-1), written clipped.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tools/host/AudioFile.h"

namespace vst3host {

namespace {

// Format tags of the WAV "fmt " chunk. The extensible one only announces that the real tag is
// stored further on in the chunk.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xfffe;

std::FILE* OpenFile(const std::string& path, const char* mode)
{
  // Takes the path's bytes as UTF-8. Built from a plain string, the path would be read in the
  // system's code page on Windows and lose other characters.
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
#ifdef _WIN32
  // Widening character by character is enough for the ASCII modes used here.
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return _wfopen(p.c_str(), wideMode.c_str());
#else
  return std::fopen(p.c_str(), mode);
#endif
}

// Reads a little-endian number of up to 4 bytes, highest byte first: 0x34 0x12 gives 0x1234.
uint32_t Le(const unsigned char* p, int bytes)
{
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Appends the low bytes of v, lowest first. A negative number cast to uint64_t keeps its two's
// complement form, so -1 in 3 bytes is FF FF FF.
void PutLe(std::vector<unsigned char>& out, uint64_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i) out.push_back((unsigned char)(v >> (8 * i)));
}

double Sample(const unsigned char* p, uint16_t format, int bits)
{
  if (format == kFormatFloat && bits == 32)
  {
    float f;
    // memcpy because p need not be aligned for a float. The bytes are taken in file order, which
    // relies on a little-endian host.
    std::memcpy(&f, p, 4);
    return f;
  }
  if (format == kFormatFloat && bits == 64)
  {
    double d;
    std::memcpy(&d, p, 8);
    return d;
  }
  const int bytes = bits / 8;
  const uint32_t raw = Le(p, bytes);
  // Moving the sample to the top of 32 bits and back copies its sign bit downwards. 24-bit FFFFFF
  // becomes FFFFFF00, then -1, and reads as -1 / 8388608.
  const int shift = 32 - bits;
  const int32_t value = int32_t(raw << shift) >> shift;
  return double(value) / double(int64_t(1) << (bits - 1));
}

}  // namespace

bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error)
{
  std::FILE* file = OpenFile(path, "rb");
  if (!file)
  {
    *error = "cannot read audio file '" + path + "': cannot open it";
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);

  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
  {
    *error = "cannot read audio file '" + path + "': this build reads WAV files only";
    return false;
  }
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const unsigned char* data = nullptr;
  size_t dataBytes = 0;
  // Walks the chunks and only notes where things are, so the order of "fmt " and "data" does not
  // matter and unknown chunks are skipped. With a 16-byte "fmt " at 12, the next chunk starts at
  // 36 and its contents at 44.
  for (size_t at = 12; at + 8 <= bytes.size();)
  {
    const unsigned char* c = bytes.data() + at;
    // A length beyond the end of the file is cut to what is there, so a truncated recording still
    // yields its samples and later reads stay inside the buffer.
    const size_t length = std::min<size_t>(Le(c + 4, 4), bytes.size() - at - 8);
    if (std::memcmp(c, "fmt ", 4) == 0 && length >= 16)
    {
      format = uint16_t(Le(c + 8, 2));
      channels = uint16_t(Le(c + 10, 2));
      rate = Le(c + 12, 4);
      bits = uint16_t(Le(c + 22, 2));
      // The real tag is the first two bytes of the subformat, 24 bytes into the chunk's contents,
      // hence the minimum length of 26.
      if (format == kFormatExtensible && length >= 26) format = uint16_t(Le(c + 32, 2));
    }
    else if (std::memcmp(c, "data", 4) == 0)
    {
      data = c + 8;
      dataBytes = length;
    }
    // Chunks are padded to an even length, and the pad byte is not counted in the length field.
    at += 8 + length + (length & 1);
  }
  // Besides limiting what Sample must handle, this ensures that bits / 8 is not zero, so the
  // division by frameBytes below is valid once channels is checked too.
  const bool known = (format == kFormatPcm && (bits == 16 || bits == 24 || bits == 32)) ||
                     (format == kFormatFloat && (bits == 32 || bits == 64));
  if (!data || !known)
  {
    *error = "audio file '" + path + "' is damaged or holds a sample format this build does not read";
    return false;
  }
  if (channels < 1 || rate < 1)
  {
    *error = "audio file '" + path + "' has no channels or no sample rate";
    return false;
  }
  const size_t frameBytes = size_t(channels) * (bits / 8);
  // Rounds down, dropping an incomplete last frame.
  const size_t frames = dataBytes / frameBytes;
  audio->sampleRate = int(rate);
  audio->channels.assign(channels, std::vector<double>(frames));
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      audio->channels[size_t(c)][f] = Sample(data + f * frameBytes + size_t(c) * (bits / 8), format, bits);
  return true;
}

bool WriteAudioFile(const std::string& path, const AudioData& audio, SampleEncoding encoding, std::string* error)
{
  const size_t dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower((unsigned char)c));
  if (ext != "wav")
  {
    *error = "cannot write '" + path + "': the output file name must end in .wav (this build writes WAV only)";
    return false;
  }
  if (encoding == SampleEncoding::kDefault) encoding = SampleEncoding::kFloat;
  const bool isFloat = encoding == SampleEncoding::kFloat || encoding == SampleEncoding::kDouble;
  const int bits = encoding == SampleEncoding::kPcm16   ? 16
                   : encoding == SampleEncoding::kPcm24 ? 24
                   : encoding == SampleEncoding::kFloat ? 32
                                                        : 64;
  const int nch = audio.NumChannels();
  const uint64_t frames = uint64_t(audio.NumFrames());
  // Computed in 64 bits so that the size test sees the true value. The margin of 64 leaves room
  // for the 36 header bytes added to the 32-bit RIFF size.
  const uint64_t dataBytes = frames * uint64_t(nch) * uint64_t(bits / 8);
  if (nch < 1 || dataBytes > 0xffffffffu - 64)
  {
    *error = "cannot write '" + path + "': no channels, or too long for a WAV file";
    return false;
  }
  // The whole file is built in memory first, so a rejected request has not yet touched an existing
  // file.
  std::vector<unsigned char> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, isFloat ? kFormatFloat : kFormatPcm, 2);
  PutLe(out, uint64_t(nch), 2);
  PutLe(out, uint64_t(audio.sampleRate), 4);
  // Bytes per second, then bytes per frame: 24-bit stereo at 48000 Hz gives 288000 and 6.
  PutLe(out, uint64_t(audio.sampleRate) * uint64_t(nch) * uint64_t(bits / 8), 4);
  PutLe(out, uint64_t(nch) * uint64_t(bits / 8), 2);
  PutLe(out, uint64_t(bits), 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  for (uint64_t f = 0; f < frames; ++f)
    for (int c = 0; c < nch; ++c)
    {
      const double v = audio.channels[size_t(c)][f];
      if (encoding == SampleEncoding::kDouble)
      {
        uint64_t raw;
        std::memcpy(&raw, &v, 8);
        PutLe(out, raw, 8);
      }
      else if (encoding == SampleEncoding::kFloat)
      {
        const float s = float(v);
        uint32_t raw;
        std::memcpy(&raw, &s, 4);
        PutLe(out, raw, 4);
      }
      else
      {
        const double top = double(int64_t(1) << (bits - 1));
        // The positive end is one step shorter: in 16 bits, 1.0 scales to 32768 and is clipped to
        // 32767, while -1.0 fits as -32768. Unclipped, full scale would wrap to the most negative
        // value.
        const double clipped = std::clamp(std::nearbyint(v * top), -top, top - 1.0);
        PutLe(out, uint64_t(int64_t(clipped)), bits / 8);
      }
    }
  std::FILE* file = OpenFile(path, "wb");
  // Success needs a file that opened, a complete write and a clean close, since buffered bytes may
  // fail only on closing.
  bool ok = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (file && std::fclose(file) != 0) ok = false;
  if (!ok)
  {
    *error = "cannot write audio file '" + path + "': write failed";
    return false;
  }
  return true;
}

}  // namespace vst3host
