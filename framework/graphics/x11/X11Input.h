// Decoding of X11 input events into the portable event mapping. Needs only
// the X11 headers, no display connection.
#pragma once

#include <X11/Xlib.h>

#include "framework/graphics/EventMapping.h"

namespace X11Input {

// Shift, Control, Mod1 (Alt) and, as the command key, Mod4 (Super).
EventMapping::ModifierKeys ModifiersFromState(unsigned int state);

// Which mouse row a pointer motion belongs to: a drag with the right button
// alone counts as a right-button event, anything else (left drag, plain
// motion) as left-family.
EventMapping::EMouseKind MotionKindFromState(unsigned int state);

EventMapping::ENamedKey NamedKeyFromKeySym(KeySym sym);

// Key code for a key press, reading the key's text with every modifier but
// Shift and Lock removed (the character the key makes "ignoring modifiers").
int KeyCodeFromEvent(const XKeyEvent& event);

}  // namespace X11Input
