/*
 * Runs the plug-in against incomplete picture sets and checks what is left of the editor. With no
 * bundle, or a missing scale-one picture, there must be no graphics object, yet the plug-in still
 * initializes and keeps its parameters. When just a double-size picture is absent, the editor must
 * still paint at scale 2. Each bundle is set up before MakePlug and outlives the plug-in.
 */
#include <gtest/gtest.h>

#include "framework/graphics/IGraphics.h"
#include "framework/raster/RasterImage.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "tests/plugin/BundleFixture.h"
#include "tests/framework/vst3/FakeHost.h"

namespace {

// Without its pictures the plug-in runs with no editor, never one whose
// controls have no size; the host then offers no editor view.
void ExpectNoEditor()
{
  fakehost::HostApp hostApp;
  VARNOK* plug = MakePlug();
  ASSERT_NE(plug, nullptr);
  EXPECT_EQ(plug->GetGUI(), nullptr);
  EXPECT_EQ(plug->initialize(&hostApp), Steinberg::kResultOk);
  EXPECT_EQ(plug->NParams(), 5);
  Steinberg::IPlugView* view = plug->createView("editor");
  // Two outcomes pass: a null view, or a view that refuses the X11 window type.
  if (view)
  {
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), Steinberg::kResultFalse);
    view->release();
  }
  plug->terminate();
  plug->release();
}

TEST(MissingPictures, UnregisteredBundleGivesNoEditor)
{
  ExpectNoEditor();
}

TEST(MissingPictures, OneMissingPictureGivesNoEditor)
{
  TempBundle bundle(kVARNOKBundleID, {"BG.png", "BOOST.png", "FREQ.png", "OUT.png", "OVER.png"});
  ASSERT_TRUE(bundle.Ok());
  ExpectNoEditor();
}

TEST(MissingPictures, MissingTwiceSizePictureKeepsTheEditorOnTheScaleOneSet)
{
  std::vector<std::string> pictures = kAllPictures;
  for (const std::string& name : kAllPictures2x)
    if (name != "BOOST@2x.png") pictures.push_back(name);
  TempBundle bundle(kVARNOKBundleID, pictures);
  ASSERT_TRUE(bundle.Ok());
  VARNOK* plug = MakePlug();
  ASSERT_NE(plug, nullptr);
  IGraphics* graphics = GetGraphics(plug);
  ASSERT_NE(graphics, nullptr);
  EXPECT_TRUE(graphics->SetScale(2.0));
  EXPECT_FALSE(graphics->UsesHighResolutionPictures());
  // Every control still draws: a full pass covers the whole buffer opaquely.
  IRECT all(0, 0, 554, 228);
  graphics->Draw(&all);
  ASSERT_NE(graphics->GetBackBuffer(), nullptr);
  // 554 units at scale 2 make 1108 pixels, whichever picture set is in use.
  EXPECT_EQ(graphics->GetBackBuffer()->getWidth(), 1108);
  const RasterImage* back = graphics->GetBackBuffer();
  // Alpha is the top byte, so 0xff there means opaque; every seventh pixel is sampled in both
  // directions.
  for (int y = 0; y < back->getHeight(); y += 7)
    for (int x = 0; x < back->getWidth(); x += 7) ASSERT_EQ(back->GetPixel(x, y) >> 24, 0xffu) << x << "," << y;
  plug->release();
}

}  // namespace
