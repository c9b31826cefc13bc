/*
 * Builds PNG files in memory with zlib. Encode turns a Picture's rows into one stream of
 * scanlines, compresses it and wraps header, optional palette and transparency, and data into
 * checksummed chunks. For an interlaced picture the scanlines are first regrouped bit by bit into
 * the seven Adam7 passes. EncodeSimple cuts a flat sample array into rows and goes through Encode.
 */
#include "PngWriter.h"

#include <zlib.h>

namespace PngWriter {

namespace {

// The Adam7 passes: first column and row, column and row steps.
struct Pass
{
  int x0, y0, dx, dy;
};
constexpr Pass kAdam7[] = {
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

size_t RowBytes(int w, int channels, int depth)
{
  // Rounds up to whole bytes: 13 pixels of 1 bit take (13 + 7) / 8 = 2.
  return (size_t(w) * size_t(channels) * size_t(depth) + 7) / 8;
}

// Copies the bits of pixel x of `from` to pixel position `to` of `out`.
void CopyPixel(const Bytes& from, int x, Bytes& out, int at, int bitsPerPixel)
{
  for (int bit = 0; bit < bitsPerPixel; ++bit)
  {
    const long src = long(x) * bitsPerPixel + bit, dst = long(at) * bitsPerPixel + bit;
    const bool set = (from[size_t(src / 8)] >> (7 - src % 8)) & 1;
    // Only sets bits and never clears them, so `out` has to start zeroed.
    if (set) out[size_t(dst / 8)] |= (unsigned char)(1 << (7 - dst % 8));
  }
}

// The scanlines with their filter bytes (filter none), pass by pass when
// interlaced.
Bytes Scanlines(const Picture& p)
{
  const int channels = Channels(p.colour);
  const int bpp = channels * p.depth;
  Bytes out;
  if (!p.interlaced)
  {
    for (const Bytes& row : p.rows)
    {
      out.push_back(0);
      out.insert(out.end(), row.begin(), row.end());
    }
    return out;
  }
  for (const Pass& pass : kAdam7)
  {
    // Rounds up, so a partial last block counts: width 13 in the pass starting at column 4 gives
    // (13 - 4 + 7) / 8 = 2, columns 4 and 12.
    const int pw = p.w > pass.x0 ? (p.w - pass.x0 + pass.dx - 1) / pass.dx : 0;
    const int ph = p.h > pass.y0 ? (p.h - pass.y0 + pass.dy - 1) / pass.dy : 0;
    // An empty pass has no scanlines, so not even a filter byte may be written.
    if (pw == 0 || ph == 0) continue;
    for (int y = pass.y0; y < p.h; y += pass.dy)
    {
      Bytes row(RowBytes(pw, channels, p.depth), 0);
      for (int i = 0, x = pass.x0; x < p.w; ++i, x += pass.dx) CopyPixel(p.rows[size_t(y)], x, row, i, bpp);
      out.push_back(0);
      out.insert(out.end(), row.begin(), row.end());
    }
  }
  return out;
}

}  // namespace

int Channels(int colour)
{
  switch (colour)
  {
    case kGrayAlpha: return 2;
    case kRGB: return 3;
    case kRGBA: return 4;
    default: return 1;
  }
}

void PutBE32(Bytes& b, uint32_t v)
{
  for (int s = 24; s >= 0; s -= 8) b.push_back((unsigned char)(v >> s));
}

void PutChunk(Bytes& b, const char* type, const Bytes& data)
{
  PutBE32(b, uint32_t(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  b.insert(b.end(), typed.begin(), typed.end());
  // The checksum covers type and data but not the length.
  PutBE32(b, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

Bytes Encode(const Picture& p)
{
  const Bytes raw = Scanlines(p);
  uLongf packedSize = compressBound(uLong(raw.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
  // The buffer had the worst-case size; packedSize now holds the real one.
  packed.resize(packedSize);

  Bytes b = {137, 80, 78, 71, 13, 10, 26, 10};
  Bytes ihdr;
  PutBE32(ihdr, uint32_t(p.w));
  PutBE32(ihdr, uint32_t(p.h));
  ihdr.insert(ihdr.end(),
              {(unsigned char)p.depth, (unsigned char)p.colour, 0, 0, (unsigned char)(p.interlaced ? 1 : 0)});
  PutChunk(b, "IHDR", ihdr);
  if (!p.palette.empty()) PutChunk(b, "PLTE", p.palette);
  if (!p.transparency.empty()) PutChunk(b, "tRNS", p.transparency);
  PutChunk(b, "IDAT", packed);
  PutChunk(b, "IEND", {});
  return b;
}

Bytes EncodeSimple(int w, int h, int colour, const Bytes& samples)
{
  Picture p;
  p.w = w;
  p.h = h;
  p.colour = colour;
  const size_t rowBytes = RowBytes(w, Channels(colour), 8);
  // `samples` must hold at least h * rowBytes bytes, or the iterators run past its end.
  for (int y = 0; y < h; ++y)
    p.rows.emplace_back(samples.begin() + long(size_t(y) * rowBytes), samples.begin() + long(size_t(y + 1) * rowBytes));
  return Encode(p);
}

}  // namespace PngWriter
