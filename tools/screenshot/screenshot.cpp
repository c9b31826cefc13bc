// Opens the editor of a VST 3 bundle in a window of the current X display
// and writes what the window shows to a PNG file. With a scale, the host
// asks for the editor at that screen scale (2 for a high-density screen).
//   varnok_screenshot <module .so inside the bundle> <output.png> [scale]
#include <cstdio>
#include <cstdlib>

#include "EditorHost.h"
#include "WritePNG.h"

int main(int argc, char** argv)
{
  const double scale = argc == 4 ? std::strtod(argv[3], nullptr) : 0.0;
  if ((argc != 3 && argc != 4) || (argc == 4 && !(scale > 0.0)))
  {
    std::fprintf(stderr, "usage: %s <bundle>/Contents/x86_64-linux/NAME.so <output.png> [scale]\n", argv[0]);
    return 2;
  }
  EditorHost host;
  if (!host.Load(argv[1]) || !host.OpenEditor(scale) || !host.MapChildAndSettle(500))
  {
    std::fprintf(stderr, "screenshot: %s\n", host.LastError().c_str());
    return 1;
  }
  const int width = host.EditorWidth(), height = host.EditorHeight();
  const std::vector<uint32_t> pixels = host.Capture(host.FindChild(), width, height);
  host.CloseEditor();
  if (pixels.empty() || !WritePNG(argv[2], pixels, width, height))
  {
    std::fprintf(stderr, "screenshot: could not capture or write %s\n", argv[2]);
    return 1;
  }
  std::printf("wrote %s (%dx%d)\n", argv[2], width, height);
  return 0;
}
