// LoadPNG on Windows: the Windows Imaging Component's PNG decoder, with the
// size limits and refusals of the libpng loader and its rounding (16-bit
// samples rounded to 8 bits, alpha premultiplied the same way).
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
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

// Only regular files: a folder, a device or a pipe is never a picture.
bool IsRegularFile(const wchar_t* path)
{
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  HANDLE file = CreateFileW(
      path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  return disk;
}

bool IsSixteenBit(const WICPixelFormatGUID& format)
{
  static const GUID* const kWide[] = {&GUID_WICPixelFormat16bppGray,
                                      &GUID_WICPixelFormat48bppRGB,
                                      &GUID_WICPixelFormat48bppBGR,
                                      &GUID_WICPixelFormat64bppRGBA,
                                      &GUID_WICPixelFormat64bppBGRA};
  for (const GUID* g : kWide)
    if (IsEqualGUID(format, *g)) return true;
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

// The frame's pixels into image as premultiplied 0xAARRGGBB words.
bool CopyFrame(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, RasterImage& image)
{
  WICPixelFormatGUID format{};
  if (FAILED(frame->GetPixelFormat(&format))) return false;
  const bool sixteen = IsSixteenBit(format);
  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter))) return false;
  const WICPixelFormatGUID& target = sixteen ? GUID_WICPixelFormat64bppRGBA : GUID_WICPixelFormat32bppBGRA;
  if (FAILED(converter->Initialize(frame, target, WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom)))
    return false;

  const UINT w = UINT(image.getWidth());
  const UINT h = UINT(image.getHeight());
  if (!sixteen)
  {
    const UINT stride = UINT(image.getRowSpan()) * 4u;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * h, reinterpret_cast<BYTE*>(image.getPixels()))))
      return false;
    for (UINT y = 0; y < h; ++y)
    {
      uint32_t* row = image.getPixels() + int64_t(y) * image.getRowSpan();
      for (UINT x = 0; x < w; ++x) row[x] = Premultiplied(row[x]);
    }
    return true;
  }
  // Row by row through a small buffer: 16 bits per sample, RGBA order.
  uint16_t* line = new (std::nothrow) uint16_t[size_t(w) * 4];
  if (!line) return false;
  bool ok = true;
  for (UINT y = 0; y < h && ok; ++y)
  {
    const WICRect rect{0, INT(y), INT(w), 1};
    ok = SUCCEEDED(converter->CopyPixels(&rect, w * 8u, w * 8u, reinterpret_cast<BYTE*>(line)));
    uint32_t* row = image.getPixels() + int64_t(y) * image.getRowSpan();
    for (UINT x = 0; x < w && ok; ++x)
    {
      const uint16_t* s = line + size_t(x) * 4;
      const uint32_t straight =
          (ScaleSixteen(s[3]) << 24) | (ScaleSixteen(s[0]) << 16) | (ScaleSixteen(s[1]) << 8) | ScaleSixteen(s[2]);
      row[x] = Premultiplied(straight);
    }
  }
  delete[] line;
  return ok;
}

}  // namespace

RasterImage* LoadPNG(const char* path, RasterImage* reuse)
{
  if (!path || !*path) return nullptr;
  static_assert(sizeof(wchar_t) == 2, "Windows paths are UTF-16");
  wchar_t* wide = new (std::nothrow) wchar_t[kMaxWidePath];
  if (!wide) return nullptr;
  const bool found = Widen(path, wide) && IsRegularFile(wide);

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
        SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(wide, GENERIC_READ)) &&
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
  delete[] wide;
  if (!decoded)
  {
    if (image != reuse) delete image;
    return nullptr;
  }
  return image;
}
