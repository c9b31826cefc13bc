// A PNG writer for the decoder's tests, on zlib alone, so that the same
// files are made on every platform (libpng is not available everywhere).
// Writes what it is told, valid or not: no checks beyond the row sizes.
#pragma once

#include <cstdint>
#include <vector>

namespace PngWriter {

using Bytes = std::vector<unsigned char>;

// The colour types of the PNG header.
enum Colour : int
{
  kGray = 0,
  kRGB = 2,
  kPalette = 3,
  kGrayAlpha = 4,
  kRGBA = 6,
};

int Channels(int colour);

struct Picture
{
  int w = 0, h = 0;
  int colour = kRGBA;
  int depth = 8;
  bool interlaced = false;
  // Rows of packed samples, big-endian, each ceil(w * channels * depth / 8)
  // bytes, no filter byte.
  std::vector<Bytes> rows;
  Bytes palette;       // PLTE: red, green, blue per entry
  Bytes transparency;  // tRNS as written (palette alphas or the keyed colour)
};

// The whole file: signature, IHDR, PLTE, tRNS, one IDAT, IEND. Empty when
// zlib failed.
Bytes Encode(const Picture& p);

// 8-bit samples of w x h pixels in the given colour type, row by row.
Bytes EncodeSimple(int w, int h, int colour, const Bytes& samples);

// The chunk framing, for hand-made files.
void PutBE32(Bytes& b, uint32_t v);
void PutChunk(Bytes& b, const char* type, const Bytes& data);

}  // namespace PngWriter
