/*
 * Translates what a platform window reports into what the graphics core expects, and core
 * rectangles back into window areas. Scaling is left to EditorScale: rectangles going out pass
 * ToDevice and are then turned from edges into origin plus size, while paint requests come back
 * through ToEditor. The free functions keep nothing between calls. DoubleClickDetector and
 * WheelSteps do remember earlier events, so they need every press or turn of one window, in order.
 */
#include "framework/graphics/EventMapping.h"

#include <algorithm>
#include <cstdlib>

#include "framework/graphics/EditorScale.h"

namespace EventMapping {

// The offset comes off after the division, so it stays two editor pixels at every scale: at scale
// 2, column 9 gives 4 - 2 = 2, while columns 0 to 3 give negative positions.
EditorPoint ViewPixelToEditor(int column, int row, double scale)
{
  return EditorPoint{EditorScale::DeviceToEditor(column, scale) - kViewOffsetX,
                     EditorScale::DeviceToEditor(row, scale) - kViewOffsetY};
}

namespace {

WindowRect WindowRectOf(const IRECT& r)
{
  return WindowRect{r.L, r.T, r.R - r.L, r.B - r.T};
}

}  // namespace

WindowRect GrownInvalidation(const IRECT& dirty, double scale)
{
  // Built by hand, not through IRECT's empty test: an all-zero union still
  // invalidates its one pixel.
  const IRECT grown(dirty.L, dirty.T, dirty.R + 1, dirty.B + 1);
  // At scale 1.5 a union from 10 to 20 grows to 21, becomes device 15 to 32 and so is 17 pixels
  // wide.
  return WindowRectOf(EditorScale::ToDevice(grown, scale));
}

WindowRect EditorToWindow(const IRECT& editor, double scale)
{
  return WindowRectOf(EditorScale::ToDevice(editor, scale));
}

WindowRect ClipToWindow(const WindowRect& r, int width, int height)
{
  // 64-bit sums so that extreme values cannot overflow.
  const long long l = std::max<long long>(r.x, 0);
  const long long t = std::max<long long>(r.y, 0);
  const long long rr = std::min<long long>(static_cast<long long>(r.x) + r.w, width);
  const long long b = std::min<long long>(static_cast<long long>(r.y) + r.h, height);
  if (r.w <= 0 || r.h <= 0 || rr <= l || b <= t) return WindowRect{};
  // Both edges now lie between 0 and the window size, so the narrowing loses nothing: x = -5, w =
  // 20 in a window 10 wide gives x = 0, w = 10.
  return WindowRect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(rr - l), static_cast<int>(b - t)};
}

IRECT PaintAreaToEditor(const WindowRect& area, double scale)
{
  return EditorScale::ToEditor(IRECT(area.x, area.y, area.x + area.w, area.y + area.h), scale);
}

IMouseMod MouseModFor(EMouseKind kind, const ModifierKeys& keys)
{
  if (kind == EMouseKind::kRightButton) return IMouseMod(false, true, keys.shift, keys.control, keys.alt);
  return IMouseMod(true, keys.command, keys.shift, keys.control, keys.alt);
}

EMouseKind MotionKindFor(bool leftHeld, bool rightHeld)
{
  return rightHeld && !leftHeld ? EMouseKind::kRightButton : EMouseKind::kLeftFamily;
}

ButtonAction ClassifyButton(unsigned int button)
{
  switch (button)
  {
    case 1: return ButtonAction{EButtonRole::kLeft, 0};
    case 3: return ButtonAction{EButtonRole::kRight, 0};
    case 4: return ButtonAction{EButtonRole::kWheel, 1};
    case 5: return ButtonAction{EButtonRole::kWheel, -1};
    default: return ButtonAction{};  // middle button, horizontal wheel, extra buttons
  }
}

size_t Utf8CharCount(const char* text, size_t len)
{
  if (!text) return 0;
  size_t count = 0;
  for (size_t i = 0; i < len; ++i)
  {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 || i == 0) ++count;
  }
  return count;
}

int KeyCodeFor(ENamedKey named, const char* text, size_t len)
{
  switch (named)
  {
    case ENamedKey::kSpace: return 0;
    case ENamedKey::kUp: return 1;
    case ENamedKey::kDown: return 2;
    case ENamedKey::kLeft: return 3;
    case ENamedKey::kRight: return 4;
    case ENamedKey::kNone: break;
  }
  // Characters are counted before bytes: empty text or "ab" is dropped, but a two-byte letter such
  // as "é" is one character and goes on to the next test, which leaves it to the host.
  if (Utf8CharCount(text, len) != 1) return kKeyDropped;
  if (len != 1) return kKeyNotMapped;  // one character, but not ASCII
  const char c = text[0];
  if (c == ' ') return 0;
  if (c >= '0' && c <= '9') return 5 + (c - '0');
  // Both cases share a code: "C" and "c" give 17.
  if (c >= 'A' && c <= 'Z') return 15 + (c - 'A');
  if (c >= 'a' && c <= 'z') return 15 + (c - 'a');
  return kKeyNotMapped;
}

bool DoubleClickDetector::Press(EMouseKind kind, int x, int y, uint32_t timeMs)
{
  if (kind != EMouseKind::kLeftFamily)
  {
    mHavePrevious = false;
    return false;
  }
  // Unsigned difference: correct across a wrap of the millisecond clock.
  const bool isDouble = mHavePrevious && static_cast<uint32_t>(timeMs - mPrevTime) <= kIntervalMs &&
                        std::abs(x - mPrevX) <= kMaxDistance && std::abs(y - mPrevY) <= kMaxDistance;
  // Stored even after a double click, so each press is compared with the one just before it and
  // not with the first of the run.
  mHavePrevious = true;
  mPrevX = x;
  mPrevY = y;
  mPrevTime = timeMs;
  return isDouble;
}

int WheelSteps::Add(int units)
{
  // Without this, a leftover of 90 units would swallow most of a turn the other way.
  if ((units > 0 && mPending < 0) || (units < 0 && mPending > 0)) mPending = 0;
  mPending += units;
  // Truncation toward zero keeps the remainder's sign with the turn.
  const long long steps = mPending / mUnitsPerStep;
  // With 120 units per step, -250 gives -2 steps and leaves -10 waiting.
  mPending -= steps * mUnitsPerStep;
  return static_cast<int>(steps);
}

namespace {

int LowestBit(uint32_t mask)
{
  // The bound keeps the shift below the word's width; an empty mask would give 32, but
  // PlaceChannel returns before asking.
  int shift = 0;
  while (shift < 32 && !(mask & (1u << shift))) ++shift;
  return shift;
}

int BitCount(uint32_t mask)
{
  int n = 0;
  // Each pass clears the lowest set bit.
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

// Scales an 8-bit channel into the bits of mask.
uint32_t PlaceChannel(uint32_t value8, uint32_t mask)
{
  if (!mask) return 0;
  const int bits = BitCount(mask);
  // For the five-bit mask 0xF800, 0xFF becomes 31 and lands as 0xF800. Masks wider than eight bits
  // get zeros in their low bits.
  const uint32_t scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return (scaled << LowestBit(mask)) & mask;
}

}  // namespace

bool IsDirectArgbFormat(const PixelFormat& fmt, bool nativeMsbFirst)
{
  return fmt.bitsPerPixel == 32 && fmt.redMask == 0x00FF0000u && fmt.greenMask == 0x0000FF00u &&
         fmt.blueMask == 0x000000FFu && fmt.msbFirst == nativeMsbFirst;
}

bool ConvertArgbRow(const uint32_t* argb, int n, const PixelFormat& fmt, uint8_t* out)
{
  const int bytes = fmt.bitsPerPixel / 8;
  // All checks come before the first write, so a refused format leaves the output untouched. The
  // caller provides n times `bytes` bytes.
  if (!argb || !out || n < 0) return false;
  if (fmt.bitsPerPixel % 8 != 0 || bytes < 1 || bytes > 4) return false;
  if (!fmt.redMask || !fmt.greenMask || !fmt.blueMask) return false;
  for (int i = 0; i < n; ++i)
  {
    const uint32_t p = argb[i];
    const uint32_t v = PlaceChannel((p >> 16) & 0xFF, fmt.redMask) | PlaceChannel((p >> 8) & 0xFF, fmt.greenMask) |
                       PlaceChannel(p & 0xFF, fmt.blueMask);
    uint8_t* dst = out + static_cast<size_t>(i) * bytes;
    for (int b = 0; b < bytes; ++b)
    {
      // For 24 bits the shifts run 16, 8, 0 with the high byte first and 0, 8, 16 otherwise.
      const int shift = fmt.msbFirst ? 8 * (bytes - 1 - b) : 8 * b;
      dst[b] = static_cast<uint8_t>(v >> shift);
    }
  }
  return true;
}

}  // namespace EventMapping
