/*
 * Fetches the window's image with XGetImage and repacks each pixel through the red, green and blue
 * masks of its visual, row by row from the top.
 */
#include "XCapture.h"

#include <X11/Xutil.h>

std::vector<uint32_t> CaptureWindow(Display* display, Window w, int width, int height)
{
  std::vector<uint32_t> pixels;
  XWindowAttributes attr;
  if (!w || !XGetWindowAttributes(display, w, &attr) || !attr.visual) return pixels;
  XImage* image =
      XGetImage(display, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  // Widen each channel of the visual's layout to 8 bits.
  const unsigned long masks[3] = {attr.visual->red_mask, attr.visual->green_mask, attr.visual->blue_mask};
  auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
    // Without this, the search for the lowest set bit would not end.
    if (!mask) return 0;
    // For the mask 0x7E0, shift becomes 5 and bits 6.
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while ((mask >> (shift + bits)) & 1) ++bits;
    const uint32_t v = static_cast<uint32_t>((pixel & mask) >> shift);
    const uint32_t max = (1u << bits) - 1;
    // Adding half of max rounds to nearest: in a 5-bit channel 16 gives 4095 / 31 = 132, and 31
    // gives 255.
    return (v * 255 + max / 2) / max;
  };
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      const unsigned long p = XGetPixel(image, x, y);
      pixels[static_cast<size_t>(y) * width + x] =
          (channel(p, masks[0]) << 16) | (channel(p, masks[1]) << 8) | channel(p, masks[2]);
    }
  }
  XDestroyImage(image);
  return pixels;
}
