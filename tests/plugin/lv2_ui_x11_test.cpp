// The LV2 UI module's descriptor against a real X server (run under
// xvfb-run), with the test as the host: its refusals, the window under the
// host's parent at the editor's size, port events moving the controls, and
// a real drag reaching the host as ui:touch begin, port writes, ui:touch end.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/lv2/LV2EditorUI.h"
#include "lv2/atom/atom.h"
#include "lv2/options/options.h"
#include "lv2/urid/urid.h"
#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKLV2.h"
#include "plugin/VARNOK/VARNOKLayout.h"

#include "tests/plugin/XTestDrag.h"

// Each test opens the UI through the C entry point declared here, handing it a feature list whose
// callbacks lead back into the fixture. Port writes and touches land in one ordered list and
// resize requests in another, and the tests compare these lists with the real X window and with
// the UI's own plug-in model. The UI has no thread in this setup: the fixture calls its idle
// function in a loop, so input sent to the window shows its effect only after serving. A test
// stores the handle that opening returns, and teardown cleans it up.
extern "C" const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index);

namespace {

// Writes and touches share one record type so that a single list keeps their order relative to
// each other. The value has a meaning for writes only.
struct HostCall
{
  enum Kind
  {
    kWrite,
    kTouchBegin,
    kTouchEnd
  } kind;
  uint32_t port;
  float value;
};

class LV2UIHost : public ::testing::Test
{
protected:
  void SetUp() override
  {
    display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 600, 300, 0, 0, 0);
    XMapWindow(display, parent);
    // Creating and mapping are queued requests. The sync waits until the server has handled them,
    // so the window id is valid even for a client on another connection.
    XSync(display, False);
    descriptor = lv2ui_descriptor(0);
    ASSERT_TRUE(descriptor);
    EXPECT_STREQ(descriptor->URI, kVARNOKLV2UIURI);
    EXPECT_EQ(lv2ui_descriptor(1), nullptr);
    idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_TRUE(idle);
  }
  void TearDown() override
  {
    // The UI goes before its parent window: destroying the parent first would destroy the embedded
    // child under a live UI. The null checks cover a setup that stopped early and tests that hold
    // no open UI.
    if (handle) descriptor->cleanup(handle);
    if (display)
    {
      XDestroyWindow(display, parent);
      XCloseDisplay(display);
    }
  }

  // Returns the new handle without storing it; a caller that keeps the UI must assign it to the
  // fixture's handle for serving and teardown. A parentId of 0 stands for the fixture's own
  // window.
  LV2UI_Handle Open(bool withParent, const char* bundle = VARNOK_LV2_BUNDLE "/", unsigned long parentId = 0,
                    const LV2_Options_Option* options = nullptr)
  {
    parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parentId ? parentId : parent))};
    optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    features.clear();
    if (withParent) features.push_back(&parentFeature);
    // The option's key and type are mapped URIDs, so the options go out together with the map that
    // gave those numbers.
    if (options) features.insert(features.end(), {&mapFeature, &optionsFeature});
    // The feature array has no count; the null pointer ends it. Its entries point at fixture
    // members, which outlive this call.
    features.insert(features.end(), {&touchFeature, &resizeFeature, &idleFeature, nullptr});
    widget = nullptr;
    return descriptor->instantiate(descriptor, kVARNOKLV2URI, bundle, Write, this, &widget, features.data());
  }

  void Serve(int ms)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
      idle->idle(handle);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Serves the UI until `done` holds, at most `ms` (a limit for a machine
  // far too slow, not a measure of the wait).
  template <typename Condition>
  bool ServeUntil(Condition done, int ms)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
      idle->idle(handle);
      // The condition is tested after an idle call and before the time limit, so even the last
      // round's effect counts and a limit of 0 still gives one try.
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // A left-button drag straight up from root position (rx, ry); the UI is
  // served in between and until the release has reached it (its touch end).
  void DragUp(int rx, int ry, int steps, double stepPixels, int settleMs)
  {
    // The callback serves the UI for the pauses of the drag, so motion is handled step by step
    // instead of piling up until the release.
    XTestDragUp(display, rx, ry, steps, stepPixels, settleMs, [this](int ms) { Serve(ms); });
    // The wait looks only at the last recorded call, so a touch end left over from an earlier drag
    // would end it at once. A timeout is not reported here; the caller's checks on the calls show
    // it.
    ServeUntil([&] { return !calls.empty() && calls.back().kind == HostCall::kTouchEnd; }, 10000);
  }

  // The handle is the UI object itself, so this holds only while a UI is open.
  VARNOK* Model() const { return static_cast<VARNOK*>(static_cast<LV2EditorUI*>(handle)->Model()); }
  const IControl* BoostKnob() const
  {
    IGraphics* g = GetGraphics(Model());
    for (int i = 0; i < g->NControls(); ++i)
      if (g->GetControl(i)->ParamIdx() == VARNOK::kBoost) return g->GetControl(i);
    return nullptr;
  }

  // Format 0 is the plain float of a control port. The assertions come before the buffer is read,
  // and a write that fails them is not recorded.
  static void Write(LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
  {
    ASSERT_EQ(size, sizeof(float));
    ASSERT_EQ(format, 0u);
    static_cast<LV2UIHost*>(c)->calls.push_back({HostCall::kWrite, port, *static_cast<const float*>(buffer)});
  }
  static void Touch(LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
  {
    static_cast<LV2UIHost*>(h)->calls.push_back({grabbed ? HostCall::kTouchBegin : HostCall::kTouchEnd, port, 0.0f});
  }
  // An id is the string's position plus one, because 0 is reserved in LV2 for no URID. A known
  // string gets its old number back: the first is 1, the second 2, and asking for the first again
  // gives 1.
  static LV2_URID Map(LV2_URID_Map_Handle h, const char* uri)
  {
    auto& uris = static_cast<LV2UIHost*>(h)->uris;
    for (size_t i = 0; i < uris.size(); ++i)
      if (uris[i] == uri) return LV2_URID(i + 1);
    uris.push_back(uri);
    return LV2_URID(uris.size());
  }
  LV2_URID Urid(const char* uri) { return Map(this, uri); }
  // One ui:scaleFactor option of the given type, then the list's end.
  std::vector<LV2_Options_Option> ScaleOption(const float* value, const char* type = LV2_ATOM__Float)
  {
    // The option holds the pointer, not a copy, so the float must outlive the list's use. The size
    // stays that of a float even when another type is named, and a null value makes the entry a
    // query for get to fill in.
    return {{LV2_OPTIONS_INSTANCE, 0, Urid(LV2_UI__scaleFactor), sizeof(float), Urid(type), value},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  }

  static int Resize(LV2UI_Feature_Handle h, int w, int hgt)
  {
    auto* host = static_cast<LV2UIHost*>(h);
    host->sizes.push_back({w, hgt});
    // Like a host: the parent takes the editor's size.
    XResizeWindow(host->display, host->parent, unsigned(w), unsigned(hgt));
    return 0;
  }

  Display* display = nullptr;
  Window parent = 0;
  const LV2UI_Descriptor* descriptor = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  LV2UI_Handle handle = nullptr;
  LV2UI_Widget widget = nullptr;
  LV2UI_Touch touch{this, Touch};
  LV2UI_Resize resize{this, Resize};
  // Empty until Open fills it, since the parent window exists only after setup.
  LV2_Feature parentFeature{};
  LV2_Feature touchFeature{LV2_UI__touch, &touch};
  LV2_Feature resizeFeature{LV2_UI__resize, &resize};
  LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
  std::vector<std::string> uris;
  LV2_URID_Map map{this, Map};
  LV2_Feature mapFeature{LV2_URID__map, &map};
  LV2_Feature optionsFeature{};
  std::vector<const LV2_Feature*> features;
  std::vector<HostCall> calls;
  std::vector<std::pair<int, int>> sizes;
};

}  // namespace

TEST_F(LV2UIHost, RefusesWithoutAParentAWindowOrItsPictures)
{
  EXPECT_EQ(Open(false), nullptr);
  EXPECT_EQ(Open(true, "/nonexistent/"), nullptr);
  // A request on a missing window raises an X error, and Xlib's default handler answers one by
  // exiting. The expected outcome is a null handle with the test still running.
  EXPECT_EQ(Open(true, VARNOK_LV2_BUNDLE "/", 0x7ffffff0ul), nullptr);  // no such window
  EXPECT_TRUE(calls.empty());
}

TEST_F(LV2UIHost, EmbedsTheEditorAndFollowsPortEvents)
{
  handle = Open(true);
  ASSERT_TRUE(handle);
  // For an X11 UI the widget is the window id itself carried in a pointer, not an address to
  // follow.
  const Window child = Window(reinterpret_cast<uintptr_t>(widget));
  Window root = 0, par = 0, *children = nullptr;
  unsigned n = 0;
  ASSERT_TRUE(XQueryTree(display, child, &root, &par, &children, &n));
  if (children) XFree(children);
  EXPECT_EQ(par, parent);
  Serve(100);
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(display, child, &a));
  EXPECT_EQ(a.map_state, IsViewable);
  EXPECT_EQ(a.width, VARNOKLayout::kWidth);
  EXPECT_EQ(a.height, VARNOKLayout::kHeight);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0], std::make_pair(VARNOKLayout::kWidth, VARNOKLayout::kHeight));
  // The host may ask for that size only.
  const auto* uiResize = static_cast<const LV2UI_Resize*>(descriptor->extension_data(LV2_UI__resize));
  ASSERT_TRUE(uiResize);
  EXPECT_EQ(uiResize->ui_resize(handle, VARNOKLayout::kWidth, VARNOKLayout::kHeight), 0);
  EXPECT_NE(uiResize->ui_resize(handle, VARNOKLayout::kWidth * 2, VARNOKLayout::kHeight), 0);
  EXPECT_NE(uiResize->ui_resize(handle, 100, 100), 0);

  const uint32_t boostPort = Model()->Layout().Control(VARNOK::kBoost);
  const float eight = 8.0f, nan = std::nanf(""), huge = 1e9f;
  descriptor->port_event(handle, boostPort, sizeof(float), 0, &eight);
  // Boost spans -16 to 32, so 8 lies at (8 + 16) / 48 = 0.5, which a double holds exactly.
  EXPECT_EQ(BoostKnob()->GetValue(), 0.5);
  // Other formats, sizes, ports and values that are no number move nothing.
  descriptor->port_event(handle, boostPort, sizeof(float), 1, &huge);
  // The huge value makes a wrongly accepted event visible: held to the range, it would push the
  // knob from 0.5 to 1.0.
  descriptor->port_event(handle, boostPort, 2, 0, &huge);
  descriptor->port_event(handle, boostPort, sizeof(float), 0, nullptr);
  // NaN needs its own check, since comparisons with it are false and a plain range test can let it
  // through.
  descriptor->port_event(handle, boostPort, sizeof(float), 0, &nan);
  descriptor->port_event(handle, 0, sizeof(float), 0, &huge);
  descriptor->port_event(handle, 99, sizeof(float), 0, &huge);
  EXPECT_EQ(BoostKnob()->GetValue(), 0.5);
  // A value beyond the range is held to it.
  descriptor->port_event(handle, boostPort, sizeof(float), 0, &huge);
  EXPECT_EQ(BoostKnob()->GetValue(), 1.0);
  // A stepped parameter takes the nearest whole step, as in the plug-in.
  const float between = 2.6f;
  descriptor->port_event(handle, Model()->Layout().Control(VARNOK::kFrequency), sizeof(float), 0, &between);
  EXPECT_EQ(Model()->GetParam(VARNOK::kFrequency)->Value(), 3.0);
  // The UI never writes back what the host told it.
  EXPECT_TRUE(calls.empty());
}

TEST_F(LV2UIHost, ADragIsTouchBeginPortWritesAndTouchEnd)
{
  handle = Open(true);
  ASSERT_TRUE(handle);
  Serve(100);
  const Window child = Window(reinterpret_cast<uintptr_t>(widget));
  int rx = 0, ry = 0;
  Window unused = 0;
  XTranslateCoordinates(display,
                        child,
                        DefaultRootWindow(display),
                        VARNOKLayout::kBoostKnob.x + 70,
                        VARNOKLayout::kBoostKnob.y + 75,
                        &rx,
                        &ry,
                        &unused);
  DragUp(rx, ry, 10, 8.0, 100);

  const uint32_t boostPort = Model()->Layout().Control(VARNOK::kBoost);
  // The least a drag can leave is a begin, one write and an end.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front().kind, HostCall::kTouchBegin);
  EXPECT_EQ(calls.back().kind, HostCall::kTouchEnd);
  float last = -16.0f;
  // Leaves out the touch begin and end. Writing i + 1 on the left avoids subtracting from an
  // unsigned size.
  for (size_t i = 1; i + 1 < calls.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].kind, HostCall::kWrite);
    EXPECT_GE(calls[i].value, last);  // upwards, the value only grows
    EXPECT_LE(calls[i].value, 32.0f);
    last = calls[i].value;
  }
  for (const HostCall& c : calls) EXPECT_EQ(c.port, boostPort);
  // The loop accepts repeated values, so this is what shows that a write really raised the boost.
  EXPECT_GT(last, -16.0f);
  // The UI's copy holds what it wrote, as a double.
  EXPECT_EQ(float(Model()->GetParam(VARNOK::kBoost)->Value()), last);
}

TEST_F(LV2UIHost, TheHostsScaleFactorSizesTheEditorAndAGestureFollowsIt)
{
  struct Case
  {
    float scale;
    int width, height;
  } cases[] = {{1.0f, 554, 228}, {1.5f, 831, 342}, {2.0f, 1108, 456}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.scale);
    // The previous case's list ends in a touch end, which would satisfy the wait in DragUp before
    // this case's release arrived.
    calls.clear();
    sizes.clear();
    // Kept in a named variable because the options feature points into it while this UI is open.
    const std::vector<LV2_Options_Option> options = ScaleOption(&c.scale);
    handle = Open(true, VARNOK_LV2_BUNDLE "/", 0, options.data());
    ASSERT_TRUE(handle);
    Serve(100);
    const Window child = Window(reinterpret_cast<uintptr_t>(widget));
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display, child, &a));
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.height, c.height);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], std::make_pair(c.width, c.height));

    // A press on the Boost knob's scaled position and a drag up of 8
    // editor pixels a step.
    int rx = 0, ry = 0;
    Window unused = 0;
    XTranslateCoordinates(display,
                          child,
                          DefaultRootWindow(display),
                          int(std::lround((VARNOKLayout::kBoostKnob.x + 72) * c.scale)),
                          int(std::lround((VARNOKLayout::kBoostKnob.y + 77) * c.scale)),
                          &rx,
                          &ry,
                          &unused);
    // Steps are 8, 12 and 16 window pixels at the three scales, whole numbers each time, so four
    // of them come to the same 32 editor pixels without rounding.
    DragUp(rx, ry, 4, 8.0 * c.scale, 50);
    const uint32_t boostPort = Model()->Layout().Control(VARNOK::kBoost);
    ASSERT_GE(calls.size(), 3u);
    for (const HostCall& call : calls) EXPECT_EQ(call.port, boostPort);
    // 32 editor pixels up: an eighth of the four knob heights of the sweep.
    EXPECT_NEAR(BoostKnob()->GetValue(), 32.0 / (4.0 * 150.0), 1e-9);
    // Closed here so the next case starts from a new UI; clearing the handle keeps teardown from
    // cleaning it up twice.
    descriptor->cleanup(handle);
    handle = nullptr;
  }
}

TEST_F(LV2UIHost, ScaleFactorSetWhileOpenResizesAndBadOnesAreRefused)
{
  const float one = 1.0f;
  const std::vector<LV2_Options_Option> initial = ScaleOption(&one);
  handle = Open(true, VARNOK_LV2_BUNDLE "/", 0, initial.data());
  ASSERT_TRUE(handle);
  Serve(50);
  const auto* iface = static_cast<const LV2_Options_Interface*>(descriptor->extension_data(LV2_OPTIONS__interface));
  ASSERT_TRUE(iface);
  const Window child = Window(reinterpret_cast<uintptr_t>(widget));
  auto size = [&] {
    XSync(display, False);
    XWindowAttributes a{};
    XGetWindowAttributes(display, child, &a);
    return std::make_pair(a.width, a.height);
  };

  const float two = 2.0f;
  EXPECT_EQ(iface->set(handle, ScaleOption(&two).data()), uint32_t(LV2_OPTIONS_SUCCESS));
  // The result is not checked, because the next line reports the size actually reached if the wait
  // runs out.
  ServeUntil([&] { return size() == std::make_pair(1108, 456); }, 10000);
  EXPECT_EQ(size(), std::make_pair(1108, 456));
  EXPECT_EQ(sizes.back(), std::make_pair(1108, 456)) << "the host is asked for the new size";

  // Taken after the accepted change, so a refused scale that still asked the host to resize would
  // raise the count.
  const size_t requests = sizes.size();
  const float nan = std::nanf(""), tooLarge = 4.5f, zero = 0.0f, inf = std::numeric_limits<float>::infinity();
  for (const float* bad : {&nan, &tooLarge, &zero, &inf})
    EXPECT_EQ(iface->set(handle, ScaleOption(bad).data()), uint32_t(LV2_OPTIONS_ERR_BAD_VALUE)) << *bad;
  // The value 1.0 was accepted at opening; only the declared type differs, so the refusal must
  // come from the type.
  EXPECT_EQ(iface->set(handle, ScaleOption(&one, LV2_ATOM__Double).data()), uint32_t(LV2_OPTIONS_ERR_BAD_VALUE));
  // Gives a resize put off to the idle call time to show before the size is compared.
  Serve(20);
  EXPECT_EQ(size(), std::make_pair(1108, 456)) << "a refused scale keeps the editor's";
  EXPECT_EQ(sizes.size(), requests);

  // With a null value the entry is a question; get is expected to set the pointer to the current
  // scale.
  std::vector<LV2_Options_Option> query = ScaleOption(nullptr);
  EXPECT_EQ(iface->get(handle, query.data()), uint32_t(LV2_OPTIONS_SUCCESS));
  ASSERT_NE(query[0].value, nullptr);
  // Still 2, so the refused values were not stored either.
  EXPECT_EQ(*static_cast<const float*>(query[0].value), 2.0f);
}
