// The built VARNOK.clap's editor through clap.gui against a real X server
// (run under xvfb-run), with the test as the host: the window embedded under
// the host's parent at the editor's size and the host's scale, served by
// the host's timer alone (no thread of the plug-in's), a real drag leaving
// as gesture begin, values and gesture end after a requested flush, and the
// refusals (a floating window, another API, a host without timers).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include <clap/entry.h>

#include "plugin/VARNOK/VARNOKLayout.h"
#include "tests/framework/clap/ClapTestHost.h"

#include "tests/plugin/XTestDrag.h"

namespace {

constexpr clap_id kBoost = 0;

// The module as a host loads it: dlopen, clap_entry, init with its path.
class Module
{
public:
  Module()
  {
    // pixman sets up its global implementation chain once and never frees
    // it; unloaded together with the module, the leak checker would report
    // that chain. Keep pixman loaded for the process.
    dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NODELETE);
    mHandle = dlopen(VARNOK_CLAP_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) return;
    entry = static_cast<const clap_plugin_entry_t*>(dlsym(mHandle, "clap_entry"));
    if (entry && entry->init(VARNOK_CLAP_MODULE))
      factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  }
  ~Module()
  {
    if (factory) entry->deinit();
    if (mHandle) dlclose(mHandle);
  }
  const clap_plugin_entry_t* entry = nullptr;
  const clap_plugin_factory_t* factory = nullptr;

private:
  void* mHandle = nullptr;
};

int ThreadCount()
{
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

class CLAPEditor : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(module.factory);
    display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1200, 600, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
  }
  void TearDown() override
  {
    host.reset();
    if (display)
    {
      XDestroyWindow(display, parent);
      XCloseDisplay(display);
    }
  }

  // A host with the plug-in made, and the editor created, scaled and open.
  void Open(double scale = 1.0)
  {
    host = std::make_unique<claptest::Host>(module.factory);
    ASSERT_TRUE(host->plugin);
    ASSERT_TRUE(host->gui && host->timer);
    ASSERT_TRUE(host->gui->create(host->plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(host->gui->set_scale(host->plugin, scale));
    clap_window_t w{};
    w.api = CLAP_WINDOW_API_X11;
    w.x11 = parent;
    ASSERT_TRUE(host->gui->set_parent(host->plugin, &w));
    ASSERT_TRUE(host->gui->show(host->plugin));
    Serve(100);
  }

  // The host's loop: its timers fire, as often as they asked.
  void Serve(int ms)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
      host->FireTimers();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // The editor maps and unmaps its window on its own X connection, which
  // the server may serve after this test's: waits (serving the timers) until
  // the window's map state is `state`, at most ten seconds, a limit for a
  // machine far too slow.
  int MapStateBecomes(Window window, int state)
  {
    XWindowAttributes a{};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (XGetWindowAttributes(display, window, &a) && a.map_state != state && std::chrono::steady_clock::now() < end)
      Serve(5);
    return a.map_state;
  }

  Window Child() const
  {
    Window root = 0, par = 0, *children = nullptr;
    unsigned n = 0;
    XQueryTree(display, parent, &root, &par, &children, &n);
    const Window child = n == 1 ? children[0] : 0;
    if (children) XFree(children);
    return child;
  }

  // A left-button drag straight up from editor position (x, y); the host's
  // timers fire in between.
  void DragUp(int x, int y, int steps, double stepPixels)
  {
    int rx = 0, ry = 0;
    Window unused = 0;
    XTranslateCoordinates(display, Child(), DefaultRootWindow(display), x, y, &rx, &ry, &unused);
    XTestDragUp(display, rx, ry, steps, stepPixels, 100, [this](int ms) { Serve(ms); });
  }

  Module module;
  Display* display = nullptr;
  Window parent = 0;
  std::unique_ptr<claptest::Host> host;
};

}  // namespace

TEST_F(CLAPEditor, EmbedsTheEditorOnTheHostsTimerAndStartsNoThread)
{
  const int threads = ThreadCount();
  Open();
  const Window child = Child();
  ASSERT_NE(child, 0u);
  EXPECT_EQ(MapStateBecomes(child, IsViewable), IsViewable);
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(display, child, &a));
  EXPECT_EQ(a.width, VARNOKLayout::kWidth);
  EXPECT_EQ(a.height, VARNOKLayout::kHeight);
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(host->gui->get_size(host->plugin, &w, &h));
  EXPECT_EQ(w, uint32_t(VARNOKLayout::kWidth));
  EXPECT_EQ(h, uint32_t(VARNOKLayout::kHeight));
  EXPECT_FALSE(host->gui->can_resize(host->plugin));
  EXPECT_TRUE(host->gui->set_size(host->plugin, w, h));
  EXPECT_FALSE(host->gui->set_size(host->plugin, w * 2, h));
  ASSERT_EQ(host->record.timerIds.size(), 1u);
  EXPECT_GT(host->record.timerPeriods[0], 0u);
  EXPECT_EQ(ThreadCount(), threads) << "the editor started a thread";

  ASSERT_TRUE(host->gui->hide(host->plugin));
  EXPECT_EQ(MapStateBecomes(child, IsUnmapped), IsUnmapped);
  host->gui->destroy(host->plugin);
  EXPECT_TRUE(host->record.timerIds.empty()) << "the timer outlived the editor";
  EXPECT_EQ(Child(), 0u);
}

TEST_F(CLAPEditor, ADragLeavesAsGestureBeginValuesAndGestureEnd)
{
  Open();
  host->record.flushRequests = 0;
  DragUp(VARNOKLayout::kBoostKnob.x + 70, VARNOKLayout::kBoostKnob.y + 75, 10, 8.0);
  EXPECT_GT(host->record.flushRequests.load(), 0) << "no flush was asked for";
  claptest::InEvents none;
  claptest::OutEvents out;
  host->params->flush(host->plugin, none.List(), out.List());
  ASSERT_GE(out.seen.size(), 3u);
  EXPECT_EQ(out.seen.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(out.seen.back().type, CLAP_EVENT_PARAM_GESTURE_END);
  double last = -16.0;
  for (size_t i = 1; i + 1 < out.seen.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(out.seen[i].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_GE(out.seen[i].value, last);  // upwards, the value only grows
    EXPECT_LE(out.seen[i].value, 32.0);
    last = out.seen[i].value;
  }
  for (const auto& e : out.seen) EXPECT_EQ(e.id, kBoost);
  EXPECT_GT(last, -16.0);
  EXPECT_EQ(host->Value(kBoost), last);
  host->gui->destroy(host->plugin);
}

TEST_F(CLAPEditor, TheHostsScaleSizesTheEditorAndAScaleWhileOpenAsksForTheNewSize)
{
  const struct
  {
    double scale;
    int width, height;
  } cases[] = {{1.0, 554, 228}, {1.5, 831, 342}, {2.0, 1108, 456}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.scale);
    Open(c.scale);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display, Child(), &a));
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.height, c.height);
    // 32 editor pixels up on the scaled knob: an eighth of its four heights.
    DragUp(int(std::lround((VARNOKLayout::kBoostKnob.x + 72) * c.scale)),
           int(std::lround((VARNOKLayout::kBoostKnob.y + 77) * c.scale)),
           4,
           8.0 * c.scale);
    EXPECT_NEAR((host->Value(kBoost) + 16.0) / 48.0, 32.0 / (4.0 * 150.0), 1e-9);
    host->gui->destroy(host->plugin);
  }
  Open(1.0);
  EXPECT_TRUE(host->record.resizeRequests.empty());
  ASSERT_TRUE(host->gui->set_scale(host->plugin, 2.0));
  ASSERT_EQ(host->record.resizeRequests.size(), 1u);
  EXPECT_EQ(host->record.resizeRequests[0], std::make_pair(1108u, 456u));
  EXPECT_FALSE(host->gui->set_scale(host->plugin, 0.0));
  EXPECT_FALSE(host->gui->set_scale(host->plugin, std::nan("")));
  host->gui->destroy(host->plugin);
}

TEST_F(CLAPEditor, RefusesAFloatingWindowAnotherApiAndAHostWithoutTimers)
{
  host = std::make_unique<claptest::Host>(module.factory);
  ASSERT_TRUE(host->gui);
  EXPECT_FALSE(host->gui->is_api_supported(host->plugin, CLAP_WINDOW_API_X11, true));
  EXPECT_FALSE(host->gui->is_api_supported(host->plugin, CLAP_WINDOW_API_WAYLAND, false));
  EXPECT_TRUE(host->gui->is_api_supported(host->plugin, CLAP_WINDOW_API_X11, false));
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(host->gui->get_preferred_api(host->plugin, &api, &floating));
  EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
  EXPECT_FALSE(floating);
  EXPECT_FALSE(host->gui->create(host->plugin, CLAP_WINDOW_API_X11, true));
  clap_window_t w{};
  w.api = CLAP_WINDOW_API_X11;
  w.x11 = parent;
  EXPECT_FALSE(host->gui->set_parent(host->plugin, &w)) << "not created";
  ASSERT_TRUE(host->gui->create(host->plugin, CLAP_WINDOW_API_X11, false));
  w.x11 = 0x7ffffff0ul;  // no such window
  EXPECT_FALSE(host->gui->set_parent(host->plugin, &w));
  host->gui->destroy(host->plugin);

  claptest::Host noTimers(module.factory, false);
  ASSERT_TRUE(noTimers.gui);
  EXPECT_FALSE(noTimers.gui->create(noTimers.plugin, CLAP_WINDOW_API_X11, false));
  ASSERT_FALSE(noTimers.record.log.empty());
  EXPECT_NE(noTimers.record.log.back().find("timer-support"), std::string::npos);
}
