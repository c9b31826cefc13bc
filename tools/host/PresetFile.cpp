/*
 * Turns a PresetData into the bytes of a preset file and back, and moves those bytes to and from
 * disk. Writing encodes everything in memory before the file is opened; reading loads the whole
 * file, up to a size limit, and then decodes it. The helpers that read tags, numbers and hex text
 * check no bounds themselves, so the decoder proves each range before it calls them.
 */
#include "tools/host/PresetFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vst3host {

namespace {

// Tag, version, class ID and list offset add up to 48, which is also where the first chunk starts.
constexpr size_t kHeaderSize = 4 + 4 + 32 + 8;
constexpr size_t kEntrySize = 4 + 8 + 8;
constexpr int32_t kFormatVersion = 1;

// Shifting puts the low byte first whatever the machine's own byte order: 0x01020304 goes out as
// 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Works from the highest byte down, so 04 03 02 01 reads back as 0x01020304. The caller must know
// that pos + bytes lies within `in`.
uint64_t GetU(const std::vector<uint8_t>& in, size_t pos, int bytes)
{
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | in[pos + i];
  return v;
}

bool HasTag(const std::vector<uint8_t>& in, size_t pos, const char* tag)
{
  return std::memcmp(in.data() + pos, tag, 4) == 0;
}

bool IsHexText(const std::vector<uint8_t>& in, size_t pos, size_t n)
{
  for (size_t i = 0; i < n; ++i)
  {
    const uint8_t c = in[pos + i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string ClassIdToHex(const char cid[16])
{
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i)
  {
    // Without the unsigned cast a byte above 0x7F could give a negative index into digits.
    const auto b = static_cast<uint8_t>(cid[i]);
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// All offsets are worked out before any chunk is written. With 100 component bytes and 20
// controller bytes the chunks start at 48 and 148, the list at 168, and the file ends at 216.
std::vector<uint8_t> EncodePresetFile(const PresetData& preset)
{
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + preset.componentState.size() + preset.controllerState.size() + 8 + 2 * kEntrySize);
  PutTag(out, "VST3");
  PutU32(out, kFormatVersion);
  std::string cid = preset.classId;
  // The header field is exactly 32 bytes wide, so a shorter ID is padded with zeros and a longer
  // one cut.
  cid.resize(32, '0');
  out.insert(out.end(), cid.begin(), cid.end());
  const uint64_t compOffset = kHeaderSize;
  const uint64_t contOffset = compOffset + preset.componentState.size();
  const uint64_t listOffset = contOffset + (preset.hasControllerState ? preset.controllerState.size() : 0);
  PutU64(out, listOffset);
  out.insert(out.end(), preset.componentState.begin(), preset.componentState.end());
  if (preset.hasControllerState) out.insert(out.end(), preset.controllerState.begin(), preset.controllerState.end());
  PutTag(out, "List");
  PutU32(out, preset.hasControllerState ? 2 : 1);
  PutTag(out, "Comp");
  PutU64(out, compOffset);
  PutU64(out, preset.componentState.size());
  if (preset.hasControllerState)
  {
    PutTag(out, "Cont");
    PutU64(out, contOffset);
    PutU64(out, preset.controllerState.size());
  }
  return out;
}

// Clears *preset first, so nothing from an earlier use remains; after a failure it may hold part
// of the file.
bool DecodePresetFile(const std::vector<uint8_t>& in, PresetData* preset, std::string* error)
{
  *preset = PresetData();
  if (in.size() < kHeaderSize || !HasTag(in, 0, "VST3"))
  {
    *error = "not a VST 3 preset file (no \"VST3\" header)";
    return false;
  }
  const auto version = static_cast<int32_t>(GetU(in, 4, 4));
  if (version < 1)
  {
    *error = "unsupported preset format version " + std::to_string(version);
    return false;
  }
  if (!IsHexText(in, 8, 32))
  {
    *error = "preset header holds no valid class ID";
    return false;
  }
  preset->classId.assign(reinterpret_cast<const char*>(in.data() + 8), 32);
  for (char& c : preset->classId)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');

  const uint64_t listOffset = GetU(in, 40, 8);
  // The bounds tests come before the subtraction, which would wrap around for an offset past the
  // end. The 8 bytes are the list's tag and count.
  if (listOffset < kHeaderSize || listOffset > in.size() || in.size() - listOffset < 8 ||
      !HasTag(in, listOffset, "List"))
  {
    *error = "preset file is damaged (chunk list missing or out of bounds)";
    return false;
  }
  const uint64_t count = GetU(in, listOffset + 4, 4);
  // Dividing the room left avoids a product that a huge count could inflate. A list at 168 in a
  // 216-byte file has room for (216 - 168 - 8) / 20 = 2 entries.
  if (count > (in.size() - listOffset - 8) / kEntrySize)
  {
    *error = "preset file is damaged (chunk list longer than the file)";
    return false;
  }
  bool hasComponent = false;
  for (uint64_t e = 0; e < count; ++e)
  {
    const size_t at = listOffset + 8 + e * kEntrySize;
    const uint64_t offset = GetU(in, at + 4, 8);
    const uint64_t size = GetU(in, at + 12, 8);
    // Chunks live between the header and the list.
    if (offset < kHeaderSize || offset > listOffset || size > listOffset - offset)
    {
      *error = "preset file is damaged (chunk outside the data area)";
      return false;
    }
    const auto first = in.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto last = first + static_cast<std::ptrdiff_t>(size);
    // Entries with other tags are skipped once their range has been checked. If a tag occurs
    // twice, the later chunk replaces the earlier one.
    if (HasTag(in, at, "Comp"))
    {
      preset->componentState.assign(first, last);
      hasComponent = true;
    }
    else if (HasTag(in, at, "Cont"))
    {
      preset->controllerState.assign(first, last);
      preset->hasControllerState = true;
    }
  }
  // The flag records that the chunk is present, so a component chunk of size zero is accepted.
  if (!hasComponent)
  {
    *error = "preset file holds no component state";
    return false;
  }
  return true;
}

bool WritePresetFile(const std::string& path, const PresetData& preset, std::string* error)
{
  const std::vector<uint8_t> bytes = EncodePresetFile(preset);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
  {
    *error = "cannot write preset file '" + path + "': " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only on closing, so the result of fclose counts as part of
  // the write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed)
  {
    *error = "cannot write preset file '" + path + "': write failed";
    return false;
  }
  return true;
}

bool ReadPresetFile(const std::string& path, PresetData* preset, std::string* error)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    *error = "cannot open preset file '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  // A preset is small; refuse anything absurdly large rather than read it all.
  constexpr size_t kMaxPresetBytes = 64u << 20;
  // Stops soon after the limit is passed, which leaves bytes just large enough for the size test
  // below to refuse the file.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= kMaxPresetBytes)
    bytes.insert(bytes.end(), buffer, buffer + n);
  // The error flag must be read before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
  {
    *error = "cannot read preset file '" + path + "'";
    return false;
  }
  if (bytes.size() > kMaxPresetBytes)
  {
    *error = "preset file '" + path + "' is too large";
    return false;
  }
  if (!DecodePresetFile(bytes, preset, error))
  {
    *error = "preset file '" + path + "': " + *error;
    return false;
  }
  return true;
}

}  // namespace vst3host
