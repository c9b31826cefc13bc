// Opens the editor of a VST 3 bundle in a window of the current X display
// and writes what the window shows to a PNG file.
//   varnok_screenshot <module .so inside the bundle> <output.png>
#include <cstdio>

#include "EditorHost.h"
#include "WritePNG.h"

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s <bundle>/Contents/x86_64-linux/NAME.so <output.png>\n", argv[0]);
    return 2;
  }
  EditorHost host;
  if (!host.Load(argv[1]) || !host.OpenEditor() || !host.MapChildAndSettle(500))
  {
    std::fprintf(stderr, "screenshot: %s\n", host.LastError().c_str());
    return 1;
  }
  const std::vector<uint32_t> pixels = host.Capture(host.FindChild(), kEditorWidth, kEditorHeight);
  host.CloseEditor();
  if (pixels.empty() || !WritePNG(argv[2], pixels, kEditorWidth, kEditorHeight))
  {
    std::fprintf(stderr, "screenshot: could not capture or write %s\n", argv[2]);
    return 1;
  }
  std::printf("wrote %s (%dx%d)\n", argv[2], kEditorWidth, kEditorHeight);
  return 0;
}
