// Records shared by the framework, the editor and the plug-in.
#pragma once

#include <algorithm>
#include <cstring>

class RasterImage;

// Editor pixels; right and bottom edges are exclusive.
struct IRECT
{
  int L = 0, T = 0, R = 0, B = 0;

  IRECT() = default;
  IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}
  // One filmstrip frame of a bitmap placed at (x, y).
  IRECT(int x, int y, const struct IBitmap& bitmap);

  int W() const { return R - L; }
  int H() const { return B - T; }
  bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
  void Clear() { L = T = R = B = 0; }

  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }

  bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }

  // A rectangle whose right or bottom edge touches o counts as intersecting.
  bool Intersects(const IRECT& o) const { return !Empty() && !o.Empty() && R >= o.L && L < o.R && B >= o.T && T < o.B; }

  IRECT Intersect(const IRECT& o) const
  {
    if (!Intersects(o)) return IRECT();
    return IRECT(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
  }

  IRECT Union(const IRECT& o) const
  {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
};

struct IColor
{
  int A = 255, R = 0, G = 0, B = 0;
  IColor() = default;
  IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
};

inline const IColor DEFAULT_TEXT_COLOR(255, 0, 0, 0);
inline const IColor DEFAULT_TEXT_ENTRY_BGCOLOR(255, 255, 255, 255);
inline const IColor DEFAULT_TEXT_ENTRY_FGCOLOR(255, 0, 0, 0);

// Left button, right button, shift, control, alt (option).
struct IMouseMod
{
  bool L = false, R = false, S = false, C = false, A = false;
  IMouseMod() = default;
  IMouseMod(bool l, bool r, bool s = false, bool c = false, bool a = false) : L(l), R(r), S(s), C(c), A(a) {}
};

struct IChannelBlend
{
  enum EBlendMethod
  {
    kBlendOver = 0,
    kBlendCopy = 1,
    kBlendAdditive = 2,
    kBlendDodge = 3,
  };

  int mBlendMethod = kBlendOver;
  float mBlendWeight = 1.0f;

  IChannelBlend() = default;
  IChannelBlend(int method, float weight = 1.0f) : mBlendMethod(method), mBlendWeight(weight) {}
};

// A handle to a decoded image owned by the bitmap cache; copies share the image.
struct IBitmap
{
  RasterImage* mImage = nullptr;
  int W = 0, H = 0;
  int mFrameCount = 1;
  bool mHorizontalStrip = false;

  IBitmap() = default;
  IBitmap(RasterImage* image, int w, int h, int frames = 1, bool horizontal = false)
    : mImage(image),
      W(w),
      H(h),
      mFrameCount(frames < 1 ? 1 : frames),
      mHorizontalStrip(horizontal)
  {}

  int FrameWidth() const { return mHorizontalStrip ? W / mFrameCount : W; }
  int FrameHeight() const { return mHorizontalStrip ? H : H / mFrameCount; }
};

inline IRECT::IRECT(int x, int y, const IBitmap& bitmap)
  : L(x),
    T(y),
    R(x + bitmap.FrameWidth()),
    B(y + bitmap.FrameHeight())
{}

struct IText
{
  enum EStyle
  {
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2
  };
  enum EAlign
  {
    kAlignNear = 0,
    kAlignCenter = 1,
    kAlignFar = 2
  };
  enum EQuality
  {
    kQualityDefault = 0,
    kQualityNonAntiAliased = 1,
    kQualityAntiAliased = 2
  };

  char mFontName[32];
  int mFontSize = 10;
  IColor mTextColor = DEFAULT_TEXT_COLOR;
  IColor mEntryBackColor = DEFAULT_TEXT_ENTRY_BGCOLOR;
  IColor mEntryTextColor = DEFAULT_TEXT_ENTRY_FGCOLOR;
  int mFontStyle = kStyleNormal;
  int mAlignment = kAlignCenter;
  int mAngle = 0;
  int mRenderQuality = kQualityDefault;
  void* mCached = nullptr;

  explicit IText(int size = 10, const char* font = "Monaco") : mFontSize(size)
  {
    std::memset(mFontName, 0, sizeof(mFontName));
    if (font) std::strncpy(mFontName, font, sizeof(mFontName) - 1);
  }
};

// The plug-in constructor's argument; it carries nothing on this platform.
struct IEffectInstanceInfo
{};
