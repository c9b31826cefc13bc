// Painting the editor allocates nothing, at every screen scale: the scaled
// picture areas are made when the scale is set, not on the first paint of
// each frame. Its own program: it replaces the global allocation functions.
#include <gtest/gtest.h>

#include <atomic>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "tests/AllocationCount.h"
#include "tests/plugin/BundleFixture.h"

namespace {

TEST(PaintAllocations, EveryFrameOfEveryControlAtEachScale)
{
  std::vector<std::string> pictures = kAllPictures;
  pictures.insert(pictures.end(), kAllPictures2x.begin(), kAllPictures2x.end());
  TempBundle bundle(kVARNOKBundleID, pictures);
  ASSERT_TRUE(bundle.Ok());
  VARNOK* plug = MakePlug();
  ASSERT_NE(plug, nullptr);
  IGraphics* graphics = GetGraphics(plug);
  ASSERT_NE(graphics, nullptr);
  graphics->PrepDraw();  // the back buffer, made when the window opens
  for (double scale : {1.0, 1.5, 2.0, 1.25})
  {
    ASSERT_TRUE(graphics->SetScale(scale));
    gAllocations = 0;
    gCounting = true;
    // Sweep every control through its whole range, one paint per step.
    for (int step = 0; step <= 60; ++step)
    {
      for (int i = 1; i < graphics->NControls(); ++i) graphics->GetControl(i)->SetValueFromPlug(step / 60.0);
      IRECT all(0, 0, graphics->Width(), graphics->Height());
      graphics->Draw(&all);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0) << "at scale " << scale;
  }
  plug->release();
}

}  // namespace
