// Decoding of Win32 mouse and key messages into the portable event mapping.
// Needs only <windows.h>, no window.
#pragma once

#include <windows.h>

#include "framework/graphics/EventMapping.h"

namespace Win32Input {

// Shift and Control from a mouse message's key flags (MK_SHIFT, MK_CONTROL);
// Alt and, as the command key, either Windows key from the keyboard state.
EventMapping::ModifierKeys ModifiersFromKeyFlags(WPARAM keyFlags, bool altHeld, bool windowsKeyHeld);
// The same with Alt and the Windows keys read from the current keyboard state.
EventMapping::ModifierKeys ModifiersFromMessage(WPARAM keyFlags);

// Which mouse row a WM_MOUSEMOVE with these key flags belongs to.
EventMapping::EMouseKind MotionKindFromKeyFlags(WPARAM keyFlags);
// True when the key flags hold the left or the right button.
bool IsDrag(WPARAM keyFlags);

EventMapping::ENamedKey NamedKeyFromVirtualKey(WPARAM vk);

// Key code for a WM_KEYDOWN: named keys by their virtual key, others by the
// character the key makes without modifiers in the current keyboard layout
// (`character` 0 for a key that makes none).
int KeyCodeFromVirtualKey(WPARAM vk, wchar_t character);
// The same, asking the keyboard layout for the character.
int KeyCodeFromKeyDown(WPARAM vk);

}  // namespace Win32Input
