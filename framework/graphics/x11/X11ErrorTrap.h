// Keeps X protocol errors on the editor's own display connections from
// reaching Xlib's default handler, which would end the host (a host may
// destroy our parent window before it closes the editor). Errors on any
// other connection go on to whatever handler was installed before.
#pragma once

#include <X11/Xlib.h>

namespace X11ErrorTrap {

// Starts trapping errors of `display`; installs the process-wide handler for
// the first display. False when no slot is left (too many open editors).
bool Attach(Display* display);

// Stops trapping; call after XCloseDisplay so that errors raised while
// closing are still caught. Restores the previous handler with the last
// display, unless someone installed another handler after ours.
void Detach(Display* display);

// The error code of the last trapped error on `display` since the previous
// call (0 for none), and forgets it.
int TakeLastError(Display* display);

}  // namespace X11ErrorTrap
