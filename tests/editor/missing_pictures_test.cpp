#include <gtest/gtest.h>

#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "tests/editor/BundleFixture.h"
#include "tests/vst3/FakeHost.h"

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
  if (view)
  {
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), Steinberg::kResultFalse);
    view->release();
  }
  plug->terminate();
  plug->release();
}

TEST(MissingPictures, UnregisteredBundleGivesNoEditor) { ExpectNoEditor(); }

TEST(MissingPictures, OneMissingPictureGivesNoEditor)
{
  TempBundle bundle(kVARNOKBundleID, {"BG.png", "BOOST.png", "FREQ.png", "OUT.png", "OVER.png"});
  ASSERT_TRUE(bundle.Ok());
  ExpectNoEditor();
}

} // namespace
