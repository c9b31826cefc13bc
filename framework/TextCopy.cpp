#include "framework/TextCopy.h"

#include <cstring>

int Utf8CutLength(const char* src, int maxBytes)
{
  if (!src || maxBytes <= 0) return 0;
  const void* end = std::memchr(src, '\0', static_cast<size_t>(maxBytes) + 1);
  if (end) return static_cast<int>(static_cast<const char*>(end) - src);

  // src[cut] is the first byte left out. When it continues a sequence, that
  // sequence would be split: leave out its lead byte too. A UTF-8 sequence
  // has at most three continuation bytes; longer runs are not UTF-8 and are
  // cut where the room ends.
  int cut = maxBytes;
  for (int back = 0; back < 3 && cut > 0; ++back)
  {
    if ((static_cast<unsigned char>(src[cut]) & 0xC0) != 0x80) return cut;
    --cut;
  }
  if ((static_cast<unsigned char>(src[cut]) & 0xC0) != 0x80) return cut;
  return maxBytes;
}

bool CopyText(char* dst, int dstSize, const char* src)
{
  if (!dst || dstSize <= 0) return false;
  if (!src) src = "";
  const int n = Utf8CutLength(src, dstSize - 1);
  std::memcpy(dst, src, static_cast<size_t>(n));
  dst[n] = '\0';
  return src[n] == '\0';
}
