// Window-system-independent translation between a platform view and the
// graphics core: positions, invalidation rectangles, mouse modifiers, key
// codes, double clicks, wheel steps and back-buffer pixel formats. The X11
// and the Win32 windows use it; another window system can reuse every piece.
// Window positions and areas are in device pixels: at a screen scale s they
// are s times the editor's (EditorScale.h); scale 1 maps pixel for pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/IEffectStructs.h"

namespace EventMapping {

// A view pixel (column c, row r from the view's top-left corner) reaches the
// core as editor position (floor(c / s) - 2, floor(r / s) - 2). The offsets
// are the editor's own convention, in editor pixels, on every window system
// and at every scale.
constexpr int kViewOffsetX = 2;
constexpr int kViewOffsetY = 2;

struct EditorPoint
{
  int x = 0, y = 0;
};

EditorPoint ViewPixelToEditor(int column, int row, double scale = 1.0);

// A rectangle of a top-down window: origin top-left, y growing downwards.
struct WindowRect
{
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
};

// The window area to invalidate for a dirty union: the union grown by one
// editor pixel on the right and at the bottom, (L, T, R + 1, B + 1), widened
// to whole device pixels (at scale 1: x = L, y = T, w = W + 1, h = H + 1).
WindowRect GrownInvalidation(const IRECT& dirty, double scale = 1.0);

// The device pixels an editor rectangle touches, as a window area.
WindowRect EditorToWindow(const IRECT& editor, double scale = 1.0);

// Part of r inside a window of width x height pixels; empty (all 0) when
// nothing is left.
WindowRect ClipToWindow(const WindowRect& r, int width, int height);

// The editor rectangle a paint request for a window area covers, widened to
// whole editor pixels (at scale 1: L = x, T = y, R = x + w, B = y + h).
IRECT PaintAreaToEditor(const WindowRect& area, double scale = 1.0);

// Modifier keys held during an event. `command` is the platform's command
// key or its stand-in (Super / Mod4 on X11).
struct ModifierKeys
{
  bool shift = false, control = false, alt = false, command = false;
};

enum class EMouseKind
{
  kLeftFamily,   // left press, release and drag; pointer moved; wheel
  kRightButton,  // right press, release and drag
};

// Left-family events: L set, R = command (so command + left counts as a right
// click). Right-button events: L clear, R set, command ignored.
IMouseMod MouseModFor(EMouseKind kind, const ModifierKeys& keys);

// Which mouse row a pointer motion belongs to, from the buttons held: a drag
// with the right button alone counts as a right-button event, anything else
// (left drag, plain motion) as left-family.
EMouseKind MotionKindFor(bool leftHeld, bool rightHeld);

// Pointer buttons in the common numbering (1 left, 2 middle, 3 right, 4/5
// vertical wheel up/down, 6/7 horizontal wheel).
enum class EButtonRole
{
  kIgnored,
  kLeft,
  kRight,
  kWheel,
};

struct ButtonAction
{
  EButtonRole role = EButtonRole::kIgnored;
  int wheelDelta = 0;  // +1 for wheel up, -1 for wheel down
};

ButtonAction ClassifyButton(unsigned int button);

// Keys that carry a fixed code whatever character they produce.
enum class ENamedKey
{
  kNone,
  kSpace,
  kUp,
  kDown,
  kLeft,
  kRight,
};

// KeyCodeFor results besides the codes 0..40.
constexpr int kKeyDropped = -1;    // not exactly one character: neither handled nor passed on
constexpr int kKeyNotMapped = -2;  // no code for it: the host should have it

// Core key code for a key press: space 0, up 1, down 2, left 3, right 4,
// "0".."9" 5..14, "A".."Z" / "a".."z" 15..40. `text` is the UTF-8 text of the
// key ignoring modifiers (len bytes, not NUL-terminated). A named key counts
// as its one character even when the window system reports no text for it.
int KeyCodeFor(ENamedKey named, const char* text, size_t len);

// Number of characters (UTF-8 code points) in text[0..len): the bytes that
// are not continuation bytes, plus a stray continuation byte at the start.
size_t Utf8CharCount(const char* text, size_t len);

// Turns a stream of presses into double clicks: a left press within
// kIntervalMs of the previous left press and no more than kMaxDistance pixels
// away in either direction is a double click (as is a third press, like a
// system click count of 3). Any other press ends the sequence. Times are
// window-system milliseconds that may wrap around at 2^32.
class DoubleClickDetector
{
public:
  static constexpr uint32_t kIntervalMs = 400;
  static constexpr int kMaxDistance = 4;

  // Returns true when this press completes a double (or further) click.
  bool Press(EMouseKind kind, int x, int y, uint32_t timeMs);
  void Reset() { mHavePrevious = false; }

private:
  bool mHavePrevious = false;
  int mPrevX = 0, mPrevY = 0;
  uint32_t mPrevTime = 0;
};

// Splits wheel turns reported in fine units (120 per notch on Windows, less
// for smooth wheels) into whole steps, each one a wheel call with d = +1 or
// -1 as a wheel button press gives on X11. A part of a step waits for the
// next turn in the same direction; a turn the other way starts afresh.
class WheelSteps
{
public:
  explicit WheelSteps(int unitsPerStep) : mUnitsPerStep(unitsPerStep > 0 ? unitsPerStep : 1) {}

  // The signed number of whole steps completed by this turn.
  int Add(int units);
  void Reset() { mPending = 0; }

private:
  int mUnitsPerStep;
  long long mPending = 0;  // units not yet given out, less than one step
};

// A true-colour pixel layout given by its channel masks and size.
struct PixelFormat
{
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  int bitsPerPixel = 32;
  bool msbFirst = false;  // byte order of pixels wider than one byte
};

// True when 32-bit 0xAARRGGBB words can be shown as they are in this format
// on a machine whose native byte order is `nativeMsbFirst`.
bool IsDirectArgbFormat(const PixelFormat& fmt, bool nativeMsbFirst);

// Converts n 0xAARRGGBB pixels into `out` in the given format (alpha
// dropped). Supports 8, 16, 24 and 32 bits per pixel; returns false for
// anything else or for empty masks, writing nothing.
bool ConvertArgbRow(const uint32_t* argb, int n, const PixelFormat& fmt, uint8_t* out);

}  // namespace EventMapping
