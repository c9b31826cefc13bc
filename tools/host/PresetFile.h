// The .vstpreset file: a 48-byte header ("VST3", version, the class ID as
// 32 hex characters, the offset of the chunk list), the chunk data, then the
// chunk list ("List", entry count, entries of id + offset + size). Hosts
// store the component state as chunk "Comp" and the controller state as
// chunk "Cont". All numbers are little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vst3host {

struct PresetData
{
  std::string classId;  // 32 upper-case hex characters
  std::vector<uint8_t> componentState;
  std::vector<uint8_t> controllerState;
  bool hasControllerState = false;
};

// The 32-character text form of a 16-byte class ID, bytes in order.
std::string ClassIdToHex(const char cid[16]);

std::vector<uint8_t> EncodePresetFile(const PresetData& preset);
// False with a message in *error when the bytes are not a well-formed preset
// or hold no component state.
bool DecodePresetFile(const std::vector<uint8_t>& bytes, PresetData* preset, std::string* error);

bool WritePresetFile(const std::string& path, const PresetData& preset, std::string* error);
bool ReadPresetFile(const std::string& path, PresetData* preset, std::string* error);

}  // namespace vst3host
