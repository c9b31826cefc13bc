/*
 * Copies text one unit at a time, cut to fit and terminated.
 */
#include "framework/vst3/VST3Text.h"

namespace VST3Text {

void Widen(const char* src, Steinberg::char16* dst, int dstUnits)
{
  if (!dst || dstUnits <= 0) return;
  int i = 0;
  // The unsigned cast prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  if (src)
    for (; i < dstUnits - 1 && src[i]; ++i) dst[i] = static_cast<Steinberg::char16>(static_cast<unsigned char>(src[i]));
  dst[i] = 0;
}

void Narrow(const Steinberg::char16* src, char* dst, int dstBytes)
{
  if (!dst || dstBytes <= 0) return;
  int i = 0;
  if (src)
    for (; i < dstBytes - 1 && src[i]; ++i) dst[i] = src[i] < 0x80 ? static_cast<char>(src[i]) : '?';
  dst[i] = 0;
}

}  // namespace VST3Text
