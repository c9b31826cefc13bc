// VARNOK's editor in the Windows CLAP module, loaded the way a Windows host
// loads it (LoadLibrary, clap_entry, init with the module's path), run under
// Wine on an X server: created for the "win32" API and set under a window of
// the test at the host's scale, it shows the snapshots the VST 3 bundle
// carries pixel for pixel, and a drag on the Boost knob leaves as gesture
// begin, values and gesture end.
#include <gtest/gtest.h>

#include <windows.h>

#include <clap/entry.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "plugin/VARNOK/VARNOKLayout.h"
#include "tests/framework/clap/ClapTestHost.h"
#include "tests/framework/graphics/win32/Win32TestHost.h"
#include "tests/plugin/win32/EditorTestParts.h"
#include "tools/host/ModuleLoader.h"
#include "tools/snapshot/SnapshotName.h"

namespace {

constexpr clap_id kBoost = 0;

class ClapModuleEditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string why;
    module = vst3host::OpenModule(VARNOK_CLAP_MODULE, &why);
    ASSERT_NE(module, nullptr) << why;
    entry = static_cast<const clap_plugin_entry_t*>(vst3host::FindModuleSymbol(module, "clap_entry"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->init(VARNOK_CLAP_MODULE));
    factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    parent = MakeHostWindow(40, 200, 1200, 600);
    ASSERT_NE(parent, nullptr) << "no window: the test needs a display (xvfb-run)";
    ASSERT_TRUE(BoostKnobFrame(std::string(VARNOK_CLAP_FOLDER) + "/Contents/Resources", &knobW, &knobH));
  }
  void TearDown() override
  {
    if (parent) DestroyWindow(parent);
    Pump(20);
    if (entry) entry->deinit();
    if (module) vst3host::CloseModule(module);
  }

  // The differing pixels between the window and the VST 3 bundle's snapshot
  // at `scale` (the class ID read from the scale-1 file's name).
  static int DifferingFromSnapshot(HWND child, double scale, int w, int h)
  {
    const std::string folder = std::string(VARNOK_VST3_BUNDLE) + "/Contents/Resources/" + kSnapshotFolder;
    const std::string ending = "_snapshot.png";
    std::string classId;
    for (const auto& f : std::filesystem::directory_iterator(folder))
    {
      const std::string name = f.path().filename().string();
      if (name.size() == 32 + ending.size() && name.compare(32, ending.size(), ending) == 0)
        classId = name.substr(0, 32);
    }
    return DifferingFromSnapshotFile(child, folder + "/" + SnapshotFileName(classId, scale), w, h);
  }

  void* module = nullptr;
  const clap_plugin_entry_t* entry = nullptr;
  const clap_plugin_factory_t* factory = nullptr;
  HWND parent = nullptr;
  int knobW = 0, knobH = 0;
};

}  // namespace

TEST_F(ClapModuleEditorTest, OpensAtTheHostsScaleShowsTheSnapshotsAndTakesADrag)
{
  for (const EditorScaleCase& c : kEditorScaleCases)
  {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    claptest::Host host(factory);
    ASSERT_TRUE(host.plugin && host.gui);
    EXPECT_TRUE(host.gui->is_api_supported(host.plugin, CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE(host.gui->is_api_supported(host.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(host.gui->create(host.plugin, CLAP_WINDOW_API_WIN32, false));
    ASSERT_TRUE(host.gui->set_scale(host.plugin, c.scale));
    const int w = int(std::lround(VARNOKLayout::kWidth * c.scale));
    const int h = int(std::lround(VARNOKLayout::kHeight * c.scale));
    uint32_t gw = 0, gh = 0;
    ASSERT_TRUE(host.gui->get_size(host.plugin, &gw, &gh));
    EXPECT_EQ(int(gw), w);
    EXPECT_EQ(int(gh), h);
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = parent;
    ASSERT_TRUE(host.gui->set_parent(host.plugin, &window));
    ASSERT_TRUE(host.gui->show(host.plugin));
    HWND child = nullptr;
    ASSERT_NO_FATAL_FAILURE(ExpectEditorChild(parent, w, h, &child));
    Pump(300);  // the first paint and a few timer ticks
    if (c.hasSnapshot)
    {
      EXPECT_EQ(DifferingFromSnapshot(child, c.scale, w, h), 0);
    }

    host.record.flushRequests = 0;
    PostBoostKnobDrag(child, knobW, knobH, c.scale);
    ASSERT_TRUE(PumpUntil([&] { return host.record.flushRequests.load() >= 7; }, 1000));
    claptest::InEvents none;
    claptest::OutEvents out;
    host.params->flush(host.plugin, none.List(), out.List());
    ASSERT_EQ(out.seen.size(), 7u);
    EXPECT_EQ(out.seen.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(out.seen.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    for (size_t i = 0; i < out.seen.size(); ++i)
    {
      EXPECT_EQ(out.seen[i].id, kBoost) << i;
      if (i == 0 || i + 1 == out.seen.size()) continue;
      EXPECT_EQ(out.seen[i].type, CLAP_EVENT_PARAM_VALUE) << i;
      if (i > 1)
      {
        EXPECT_GT(out.seen[i].value, out.seen[i - 1].value) << i;
      }
    }
    EXPECT_EQ(host.Value(kBoost), out.seen[5].value);

    host.gui->destroy(host.plugin);
    EXPECT_FALSE(IsWindow(child)) << "destroy ends the window";
  }
}
