// VARNOK's editor in the Windows module, loaded the way a Windows host loads
// it, run under Wine on an X server: attached as "HWND" to a window of the
// test at the host's scale, it shows the snapshots the bundle carries pixel
// for pixel, takes a drag on the Boost knob and goes with removed().
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>

#include "plugin/VARNOK/VARNOKLayout.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "tests/framework/graphics/win32/Win32TestHost.h"
#include "tests/plugin/win32/EditorTestParts.h"
#include "tests/framework/vst3/FakeHost.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/PluginModule.h"
#include "tools/snapshot/SnapshotName.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr ParamID kBoostParam = 0;  // the plug-in's first parameter

std::string Hex(const char (&cid)[16])
{
  static const char* const kDigits = "0123456789ABCDEF";
  std::string hex;
  for (char c : cid)
  {
    hex += kDigits[(static_cast<unsigned char>(c) >> 4) & 15];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

class ModuleEditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(module.Load(VARNOK_BUNDLE_PATH, &error)) << error;
    record = module.FindAudioEffect("", &error);
    ASSERT_NE(record, nullptr) << error;
    ASSERT_TRUE(instance.Create(module, *record, &error)) << error;
    ASSERT_EQ(instance.Controller()->setComponentHandler(&handler), kResultOk);
    parent = MakeHostWindow(40, 200, 1200, 600);
    ASSERT_NE(parent, nullptr) << "no window: the test needs a display (xvfb-run)";
    ASSERT_TRUE(BoostKnobFrame(std::string(VARNOK_BUNDLE_PATH) + "/Contents/Resources", &knobW, &knobH));
  }
  void TearDown() override
  {
    instance.Destroy();
    if (parent) DestroyWindow(parent);
    Pump(20);
  }

  // The differing pixels between the window and the snapshot at `scale`.
  int DifferingFromSnapshot(HWND child, double scale, int w, int h)
  {
    return DifferingFromSnapshotFile(child,
                                     std::string(VARNOK_BUNDLE_PATH) + "/Contents/Resources/" + kSnapshotFolder + "/" +
                                         SnapshotFileName(Hex(record->cid), scale),
                                     w,
                                     h);
  }

  vst3host::PluginModule module;
  const vst3host::ClassRecord* record = nullptr;
  vst3host::PluginInstance instance;
  fakehost::ComponentHandler handler;
  TestFrame frame;
  HWND parent = nullptr;
  int knobW = 0, knobH = 0;
};

}  // namespace

TEST_F(ModuleEditorTest, OpensAtTheHostsScaleShowsTheSnapshotsAndTakesADrag)
{
  // First every scale as the host finds the plug-in, then a drag at each.
  for (bool drag : {false, true})
    for (const EditorScaleCase& c : kEditorScaleCases)
    {
      SCOPED_TRACE(testing::Message() << "scale " << c.scale << (drag ? ", drag" : ""));
      const int w = int(std::lround(VARNOKLayout::kWidth * c.scale));
      const int h = int(std::lround(VARNOKLayout::kHeight * c.scale));
      IPlugView* view = instance.Controller()->createView("editor");
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
      ASSERT_EQ(view->setFrame(&frame), kResultTrue);
      IPlugViewContentScaleSupport* scaling = nullptr;
      ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)), kResultOk);
      EXPECT_EQ(scaling->setContentScaleFactor(float(c.scale)), kResultTrue);
      scaling->release();
      ViewRect size;
      ASSERT_EQ(view->getSize(&size), kResultOk);
      EXPECT_EQ(size.right - size.left, w);
      EXPECT_EQ(size.bottom - size.top, h);

      ASSERT_EQ(view->attached(parent, kPlatformTypeHWND), kResultOk);
      HWND child = nullptr;
      ASSERT_NO_FATAL_FAILURE(ExpectEditorChild(parent, w, h, &child));
      Pump(300);  // the first paint and a few timer ticks
      if (!drag && c.hasSnapshot)
      {
        EXPECT_EQ(DifferingFromSnapshot(child, c.scale, w, h), 0);
      }

      if (drag)
      {
        handler.edits.clear();
        PostBoostKnobDrag(child, knobW, knobH, c.scale);
        ASSERT_TRUE(PumpUntil([&] { return !handler.edits.empty() && handler.edits.back().kind == 'e'; }, 1000));
        ASSERT_EQ(handler.edits.size(), 7u);
        EXPECT_EQ(handler.edits.front().kind, 'b');
        for (size_t i = 0; i < handler.edits.size(); ++i)
        {
          EXPECT_EQ(handler.edits[i].id, kBoostParam) << i;
          if (i == 0 || i + 1 == handler.edits.size()) continue;
          EXPECT_EQ(handler.edits[i].kind, 'p') << i;
          if (i > 1)
          {
            EXPECT_GT(handler.edits[i].value, handler.edits[i - 1].value) << i;
          }
        }
      }
      EXPECT_EQ(view->removed(), kResultOk);
      EXPECT_FALSE(IsWindow(child)) << "removed() destroys the window";
      view->release();
    }
}
