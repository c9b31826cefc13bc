// Reads what a window shows (its inferiors included) as 0xRRGGBB pixels,
// whatever the visual's channel layout; empty when the window cannot be read.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

std::vector<uint32_t> CaptureWindow(Display* display, Window w, int width, int height);
