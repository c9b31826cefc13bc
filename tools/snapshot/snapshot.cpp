// Draws the VARNOK editor at its default values into its back buffer (no
// window or display needed) and writes it as the picture hosts show in their
// plug-in browsers, at scale 1 and at a screen scale of 2:
//   varnok_snapshot <VARNOK.vst3 bundle folder>
// writes <bundle>/Contents/Resources/Snapshots/<class ID>_snapshot.png and
// <class ID>_snapshot_2.0x.png. The editor's pictures (both sets) are read
// from the same bundle's Contents/Resources.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SnapshotName.h"
#include "WritePNG.h"
#include "framework/graphics/IGraphics.h"
#include "framework/BundleRegistry.h"
#include "framework/raster/RasterImage.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "plugin/VARNOK/VARNOKFactoryRecords.h"
#include "tools/BuildStep.h"
#include "tools/host/PresetFile.h"

namespace {

// The opaque back buffer as 0xRRGGBB words.
std::vector<uint32_t> Pixels(const RasterImage& image)
{
  std::vector<uint32_t> rgb;
  rgb.reserve(size_t(image.getWidth()) * size_t(image.getHeight()));
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x) rgb.push_back(image.GetPixel(x, y) & 0xffffffu);
  return rgb;
}

// Draws every control of the editor at `scale` and writes the picture into
// `folder`.
bool WriteSnapshot(IGraphics& graphics, double scale, const std::string& folder, const std::string& classId,
                   std::string* error)
{
  if (!graphics.SetScale(scale))
  {
    *error = "the editor cannot be drawn at this scale";
    return false;
  }
  IRECT all(0, 0, graphics.Width(), graphics.Height());
  graphics.Draw(&all);  // no window to present to: the back buffer is the result
  const RasterImage* back = graphics.GetBackBuffer();
  if (!back)
  {
    *error = "the editor has no back buffer";
    return false;
  }
  const std::string path = folder + "/" + SnapshotFileName(classId, scale);
  const std::vector<uint32_t> pixels = Pixels(*back);
  if (!BuildStep::WriteThenRename(
          path, [&](const std::string& part) { return WritePNG(part, pixels, back->getWidth(), back->getHeight()); }))
  {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Draws the editor at its defaults, at both scales, into the bundle's
// snapshot folder.
bool WriteSnapshots(const std::string& bundle, std::string* error)
{
  const std::string folder = bundle + "/Contents/Resources/" + kSnapshotFolder;
  mkdir(folder.c_str(), 0755);
  struct stat info
  {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
  {
    *error = "cannot create " + folder;
    return false;
  }
  if (!RegisterBundle(kVARNOKBundleID, bundle.c_str()))
  {
    *error = "cannot register " + bundle;
    return false;
  }

  bool written = false;
  if (VARNOK* plug = MakePlug())
  {
    // A host's initialisation restores the default preset into the controls.
    plug->initialize(nullptr);
    const std::string classId = vst3host::ClassIdToHex(VARNOKFactoryRecords::ComponentClass().cid);
    if (IGraphics* graphics = GetGraphics(plug))
      written = WriteSnapshot(*graphics, 1.0, folder, classId, error) &&
                WriteSnapshot(*graphics, 2.0, folder, classId, error);
    else
      *error = "no editor: its pictures are missing from " + bundle + "/Contents/Resources";
    plug->terminate();
    plug->release();
  }
  else
    *error = "cannot create the plug-in";
  UnregisterBundle(kVARNOKBundleID);
  return written;
}

}  // namespace

int main(int argc, char** argv)
{
  return BuildStep::Main(argc, argv, "varnok_snapshot", "VARNOK.vst3 bundle folder", WriteSnapshots);
}
