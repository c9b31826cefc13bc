// The Windows build draws the VARNOK editor from the bundle's pictures with
// its own decoder and compositing: at scales 1 and 2 every pixel equals the
// snapshot the Linux build drew into the same bundle (so the snapshots the
// Windows bundle carries agree with the Windows module).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/BundleRegistry.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/LoadImgFromResource.h"
#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterImage.h"
#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "plugin/VARNOK/VARNOKFactoryRecords.h"
#include "plugin/VARNOK/VARNOKLayout.h"
#include "tools/snapshot/SnapshotName.h"

namespace {

// The editor without a window: what a platform window would present.
class OffscreenGraphics : public IGraphics
{
public:
  // Only drawing into the back buffer matters here, so the window methods do nothing and report no
  // window.
  OffscreenGraphics(IEffectBase* plug) : IGraphics(plug, VARNOKLayout::kWidth, VARNOKLayout::kHeight) {}
  bool DrawScreen(IRECT*) override { return false; }
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  void* GetWindow() override { return nullptr; }
  // Looks pictures up by bundle ID, which is why the test sets that ID before it builds the
  // layout.
  RasterImage* OSLoadBitmap(int, const char* name) override { return LoadImgFromResource(GetBundleID(), name); }
};

// Spells the component's 16-byte class ID as 32 uppercase digits, high half of each byte first:
// 0x5E becomes "5E". The snapshot's file name is made from it.
std::string ClassIdHex()
{
  static const char* const kDigits = "0123456789ABCDEF";
  std::string hex;
  for (char c : VARNOKFactoryRecords::ComponentClass().cid)
  {
    hex += kDigits[(static_cast<unsigned char>(c) >> 4) & 15];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

TEST(WindowsEditor, DrawsTheLinuxSnapshotsPixelForPixelAtScalesOneAndTwo)
{
  // Registration comes before anything that loads a picture, and is undone at the very end.
  ASSERT_TRUE(RegisterBundle(kVARNOKBundleID, VARNOK_BUNDLE_PATH));
  VARNOK* plug = MakePlug();
  ASSERT_NE(plug, nullptr);
  auto* graphics = new OffscreenGraphics(plug);
  graphics->SetBundleID(kVARNOKBundleID);
  ASSERT_TRUE(BuildVARNOKLayout(graphics, plug)) << "pictures missing from " << VARNOK_BUNDLE_PATH;
  plug->AttachGraphics(graphics);
  plug->initialize(nullptr);

  for (double scale : {1.0, 2.0})
  {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    ASSERT_TRUE(graphics->SetScale(scale));
    // Taken after SetScale, so the rectangle covers the size the graphics reports at this scale.
    IRECT all(0, 0, graphics->Width(), graphics->Height());
    graphics->Draw(&all);
    const RasterImage* back = graphics->GetBackBuffer();
    ASSERT_NE(back, nullptr);
    const std::string snapshot = std::string(VARNOK_BUNDLE_PATH) + "/Contents/Resources/" + kSnapshotFolder + "/" +
                                 SnapshotFileName(ClassIdHex(), scale);
    // The decoded snapshot is owned here, while the back buffer still belongs to the graphics.
    std::unique_ptr<RasterImage> expected(LoadPNG(snapshot.c_str(), nullptr));
    ASSERT_NE(expected, nullptr) << snapshot;
    // Sizes must match before the loops, which use the same coordinates in both images.
    ASSERT_EQ(back->getWidth(), expected->getWidth());
    ASSERT_EQ(back->getHeight(), expected->getHeight());
    // Counts every differing pixel but prints only the first three. The increment sits behind the
    // colour comparison, so equal pixels leave it alone; the fourth difference reads 3, prints
    // nothing and is still counted.
    int wrong = 0;
    // The mask drops the top eight bits of each pixel, so only the lower 24 are compared.
    for (int y = 0; y < back->getHeight(); ++y)
      for (int x = 0; x < back->getWidth(); ++x)
        if ((back->GetPixel(x, y) & 0xffffffu) != (expected->GetPixel(x, y) & 0xffffffu) && wrong++ < 3)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << back->GetPixel(x, y) << " against "
                        << expected->GetPixel(x, y);
    EXPECT_EQ(wrong, 0);
  }
  plug->terminate();
  plug->release();
  UnregisterBundle(kVARNOKBundleID);
}

}  // namespace
