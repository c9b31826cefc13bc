// LoadPNG on Windows: the Windows Imaging Component's PNG decoder, with the
// size limits and refusals of the libpng loader and its rounding (16-bit
// samples rounded to 8 bits, alpha premultiplied the same way).
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterImage.h"

namespace {

// Longest path accepted, in UTF-16 units.
constexpr int kMaxWidePath = 32768;

template <typename T>
struct ComRef
{
  T* p = nullptr;
  ~ComRef()
  {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

// COM for this thread while a decode runs; a thread already in an
// apartment keeps it.
struct ComScope
{
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~ComScope()
  {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
  bool Usable() const { return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE; }
};

// path (UTF-8) as UTF-16 into wide (kMaxWidePath units); false when it is
// no valid UTF-8 or too long.
bool Widen(const char* path, wchar_t* wide)
{
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, kMaxWidePath) > 0;
}

// Largest file read: far beyond any picture RasterImage can hold.
constexpr int64_t kMaxFileBytes = int64_t(256) << 20;

// The whole file into memory; only regular files (a folder, a device or a
// pipe is never a picture). Null when it cannot be read.
BYTE* ReadRegularFile(const wchar_t* path, DWORD* size)
{
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  HANDLE file = CreateFileW(
      path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  BYTE* bytes = nullptr;
  LARGE_INTEGER length{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &length) && length.QuadPart > 0 &&
      length.QuadPart <= kMaxFileBytes)
  {
    bytes = new (std::nothrow) BYTE[size_t(length.QuadPart)];
    DWORD read = 0;
    if (bytes && (!ReadFile(file, bytes, DWORD(length.QuadPart), &read, nullptr) || read != DWORD(length.QuadPart)))
    {
      delete[] bytes;
      bytes = nullptr;
    }
    *size = DWORD(length.QuadPart);
  }
  CloseHandle(file);
  return bytes;
}

uint32_t Crc32(const BYTE* data, size_t n)
{
  static const auto kTable = [] {
    struct
    {
      uint32_t entry[256];
    } t{};
    for (uint32_t i = 0; i < 256; ++i)
    {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t.entry[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) c = kTable.entry[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

uint32_t BigEndian32(const BYTE* p)
{
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The file's framing as libpng checks it before decoding: the signature, an
// IHDR first, every chunk whole, and the checksum of every critical chunk
// (ancillary ones with a bad checksum are only skipped, as there). What
// follows IEND is not read.
bool FramingIsSound(const BYTE* bytes, DWORD size)
{
  static const BYTE kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return false;
  size_t at = 8;
  bool first = true;
  while (at < size)
  {
    if (size - at < 12) return false;
    const uint32_t length = BigEndian32(bytes + at);
    if (length > 0x7fffffffu || size - at - 12 < length) return false;
    const BYTE* type = bytes + at + 4;
    if (first && (std::memcmp(type, "IHDR", 4) != 0 || length != 13)) return false;
    first = false;
    const bool critical = (type[0] & 0x20) == 0;
    if (critical && Crc32(type, size_t(length) + 4) != BigEndian32(type + 4 + length)) return false;
    at += size_t(length) + 12;
    if (std::memcmp(type, "IEND", 4) == 0) break;
  }
  return !first;
}

// A 16-bit format the decoder hands out: samples per pixel, and where red,
// green, blue and alpha lie among them (grey: all three colours at 0; no
// alpha: -1).
struct SixteenBitLayout
{
  int samples, red, green, blue, alpha;
};

bool SixteenBitLayoutOf(const WICPixelFormatGUID& format, SixteenBitLayout* layout)
{
  static const struct
  {
    const GUID* format;
    SixteenBitLayout layout;
  } kLayouts[] = {
      {&GUID_WICPixelFormat16bppGray, {1, 0, 0, 0, -1}},
      {&GUID_WICPixelFormat48bppRGB, {3, 0, 1, 2, -1}},
      {&GUID_WICPixelFormat48bppBGR, {3, 2, 1, 0, -1}},
      {&GUID_WICPixelFormat64bppRGBA, {4, 0, 1, 2, 3}},
      {&GUID_WICPixelFormat64bppBGRA, {4, 2, 1, 0, 3}},
  };
  for (const auto& l : kLayouts)
    if (IsEqualGUID(format, *l.format))
    {
      *layout = l.layout;
      return true;
    }
  return false;
}

// libpng's 16-to-8-bit scaling: the nearest 8-bit value.
inline uint32_t ScaleSixteen(uint16_t v)
{
  return (uint32_t(v) * 255u + 32767u) / 65535u;
}

// The straight-alpha source turned premultiplied, as the libpng loader does.
uint32_t Premultiplied(uint32_t p)
{
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
}

// A 16-bit frame read in its own format (the format converter may not
// offer 16-bit targets), rounded to 8 bits here as libpng rounds them.
bool CopySixteenBitFrame(IWICBitmapFrameDecode* frame, const SixteenBitLayout& l, RasterImage& image)
{
  const UINT w = UINT(image.getWidth());
  const UINT h = UINT(image.getHeight());
  const UINT lineBytes = w * UINT(l.samples) * 2u;
  uint16_t* line = new (std::nothrow) uint16_t[size_t(w) * size_t(l.samples)];
  if (!line) return false;
  bool ok = true;
  for (UINT y = 0; y < h && ok; ++y)
  {
    const WICRect rect{0, INT(y), INT(w), 1};
    ok = SUCCEEDED(frame->CopyPixels(&rect, lineBytes, lineBytes, reinterpret_cast<BYTE*>(line)));
    uint32_t* row = image.getPixels() + int64_t(y) * image.getRowSpan();
    for (UINT x = 0; x < w && ok; ++x)
    {
      const uint16_t* s = line + size_t(x) * size_t(l.samples);
      const uint32_t a = l.alpha < 0 ? 255u : ScaleSixteen(s[l.alpha]);
      row[x] = Premultiplied((a << 24) | (ScaleSixteen(s[l.red]) << 16) | (ScaleSixteen(s[l.green]) << 8) |
                             ScaleSixteen(s[l.blue]));
    }
  }
  delete[] line;
  return ok;
}

// The frame's pixels into image as premultiplied 0xAARRGGBB words.
bool CopyFrame(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, RasterImage& image)
{
  WICPixelFormatGUID format{};
  if (FAILED(frame->GetPixelFormat(&format))) return false;
  SixteenBitLayout sixteen{};
  if (SixteenBitLayoutOf(format, &sixteen)) return CopySixteenBitFrame(frame, sixteen, image);

  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter))) return false;
  if (FAILED(converter->Initialize(
          frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom)))
    return false;
  const UINT h = UINT(image.getHeight());
  const UINT stride = UINT(image.getRowSpan()) * 4u;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * h, reinterpret_cast<BYTE*>(image.getPixels()))))
    return false;
  for (UINT y = 0; y < h; ++y)
  {
    uint32_t* row = image.getPixels() + int64_t(y) * image.getRowSpan();
    for (int x = 0; x < image.getWidth(); ++x) row[x] = Premultiplied(row[x]);
  }
  return true;
}

}  // namespace

RasterImage* LoadPNG(const char* path, RasterImage* reuse)
{
  if (!path || !*path) return nullptr;
  static_assert(sizeof(wchar_t) == 2, "Windows paths are UTF-16");
  wchar_t* wide = new (std::nothrow) wchar_t[kMaxWidePath];
  if (!wide) return nullptr;
  DWORD size = 0;
  BYTE* bytes = Widen(path, wide) ? ReadRegularFile(wide, &size) : nullptr;
  delete[] wide;
  const bool found = bytes && FramingIsSound(bytes, size);

  RasterImage* image = nullptr;
  bool decoded = false;
  ComScope com;
  if (found && com.Usable())
  {
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    // The PNG decoder itself, not whichever decoder the content suggests:
    // a file in another format is refused.
    if (SUCCEEDED(CoCreateInstance(
            CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory, (void**)&factory)) &&
        SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromMemory(bytes, size)) &&
        SUCCEEDED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder)) &&
        SUCCEEDED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h)))
    {
      // Refuse absurd sizes before anything is allocated for the pixels.
      if (w >= 1 && h >= 1 && w <= UINT(RasterImage::kMaxDimension) && h <= UINT(RasterImage::kMaxDimension) &&
          int64_t(w) * h <= RasterImage::kMaxPixels)
      {
        const bool reusable = reuse && reuse->getWidth() == int(w) && reuse->getHeight() == int(h);
        image = reusable ? reuse : RasterImage::Create(int(w), int(h));
        decoded = image && CopyFrame(factory.p, frame.p, *image);
      }
    }
  }
  delete[] bytes;
  if (!decoded)
  {
    if (image != reuse) delete image;
    return nullptr;
  }
  return image;
}
