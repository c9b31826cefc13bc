#pragma once
// 8-bit <-> UTF-16 text for the host's fixed-size string fields. Our texts are
// ASCII; each byte becomes one code unit and back. The SDK's own wide-string
// helpers are avoided: several of them assert on Linux.
#include "pluginterfaces/base/ftypes.h"

namespace VST3Text {

// Writes at most dstUnits - 1 code units of src (null counts as "") and a 0.
void Widen(const char* src, Steinberg::char16* dst, int dstUnits);

// Writes at most dstBytes - 1 bytes and a NUL; code units above 0x7F become '?'.
void Narrow(const Steinberg::char16* src, char* dst, int dstBytes);

}  // namespace VST3Text
