#include "framework/graphics/win32/Win32Input.h"

namespace Win32Input {

using namespace EventMapping;

ModifierKeys ModifiersFromKeyFlags(WPARAM keyFlags, bool altHeld, bool windowsKeyHeld)
{
  ModifierKeys keys;
  keys.shift = (keyFlags & MK_SHIFT) != 0;
  keys.control = (keyFlags & MK_CONTROL) != 0;
  keys.alt = altHeld;
  keys.command = windowsKeyHeld;
  return keys;
}

ModifierKeys ModifiersFromMessage(WPARAM keyFlags)
{
  // The high bit of GetKeyState is set while the key is down.
  const bool alt = GetKeyState(VK_MENU) < 0;
  const bool windowsKey = GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0;
  return ModifiersFromKeyFlags(keyFlags, alt, windowsKey);
}

EMouseKind MotionKindFromKeyFlags(WPARAM keyFlags)
{
  return MotionKindFor((keyFlags & MK_LBUTTON) != 0, (keyFlags & MK_RBUTTON) != 0);
}

bool IsDrag(WPARAM keyFlags)
{
  return (keyFlags & (MK_LBUTTON | MK_RBUTTON)) != 0;
}

ENamedKey NamedKeyFromVirtualKey(WPARAM vk)
{
  switch (vk)
  {
    case VK_SPACE: return ENamedKey::kSpace;
    case VK_UP: return ENamedKey::kUp;
    case VK_DOWN: return ENamedKey::kDown;
    case VK_LEFT: return ENamedKey::kLeft;
    case VK_RIGHT: return ENamedKey::kRight;
    default: return ENamedKey::kNone;
  }
}

int KeyCodeFromVirtualKey(WPARAM vk, wchar_t character)
{
  // UTF-8 of one UTF-16 unit; a lone surrogate counts as one character that
  // has no code.
  char text[3];
  size_t len = 0;
  const unsigned c = static_cast<unsigned>(character);
  if (c == 0)
    len = 0;
  else if (c < 0x80)
    text[len++] = static_cast<char>(c);
  else if (c < 0x800)
  {
    text[len++] = static_cast<char>(0xC0 | (c >> 6));
    text[len++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  else
  {
    text[len++] = static_cast<char>(0xE0 | (c >> 12));
    text[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text[len++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  return KeyCodeFor(NamedKeyFromVirtualKey(vk), text, len);
}

int KeyCodeFromKeyDown(WPARAM vk)
{
  // MAPVK_VK_TO_CHAR gives the unshifted character, with the top bit set for
  // a dead key (which makes no character by itself).
  const UINT mapped = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_CHAR);
  const wchar_t character = (mapped & 0x80000000u) ? 0 : static_cast<wchar_t>(mapped & 0xFFFF);
  return KeyCodeFromVirtualKey(vk, character);
}

}  // namespace Win32Input
