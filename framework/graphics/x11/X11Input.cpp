/*
 * Translates the modifier bits, button bits and keysyms of X events into the terms of
 * EventMapping, whose MotionKindFor and KeyCodeFor make the final choice of mouse kind and key
 * code.
 */
#include "framework/graphics/x11/X11Input.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace X11Input {

using namespace EventMapping;

ModifierKeys ModifiersFromState(unsigned int state)
{
  ModifierKeys keys;
  keys.shift = (state & ShiftMask) != 0;
  keys.control = (state & ControlMask) != 0;
  keys.alt = (state & Mod1Mask) != 0;
  keys.command = (state & Mod4Mask) != 0;
  return keys;
}

EMouseKind MotionKindFromState(unsigned int state)
{
  return MotionKindFor((state & Button1Mask) != 0, (state & Button3Mask) != 0);
}

ENamedKey NamedKeyFromKeySym(KeySym sym)
{
  switch (sym)
  {
    case XK_space:
    case XK_KP_Space: return ENamedKey::kSpace;
    case XK_Up:
    case XK_KP_Up: return ENamedKey::kUp;
    case XK_Down:
    case XK_KP_Down: return ENamedKey::kDown;
    case XK_Left:
    case XK_KP_Left: return ENamedKey::kLeft;
    case XK_Right:
    case XK_KP_Right: return ENamedKey::kRight;
    default: return ENamedKey::kNone;
  }
}

int KeyCodeFromEvent(const XKeyEvent& event)
{
  // XLookupString takes the modifiers from the event itself, so they are masked in a copy. With
  // Control left in, Ctrl+A would yield the control character 1 instead of "a".
  XKeyEvent plain = event;
  plain.state &= (ShiftMask | LockMask);
  char text[16];
  KeySym sym = NoSymbol;
  const int len = XLookupString(&plain, text, static_cast<int>(sizeof(text)), &sym, nullptr);
  // XLookupString does not terminate the text, so its length is passed along.
  return KeyCodeFor(NamedKeyFromKeySym(sym), text, len > 0 ? static_cast<size_t>(len) : 0);
}

}  // namespace X11Input
