// The built VARNOK bundle in a small VST 3 host under Xvfb: the editor opens
// as an embedded X11 child, a real pointer gesture on the Boost knob reaches
// the host as begin/perform/end edits and moves the parameter, and the window
// shows the editor as its pictures and the parameter values say it should.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/IEffectStructs.h"
#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterBlit.h"
#include "framework/raster/RasterImage.h"

#include "EditorHost.h"

#include <X11/Xatom.h>

#ifndef VARNOK_MODULE_PATH
#error "VARNOK_MODULE_PATH must name the built module"
#endif

namespace {

constexpr int kBoostParam = 0;

// The editor's layout: picture, position, frame count, bound parameter and
// blend, in painting order.
struct LayoutItem
{
  const char* file;
  int x, y, frames, param;
  ERasterBlend blend;
};
const LayoutItem kLayout[] = {
    {"BG.png", 0, 0, 1, -1, ERasterBlend::kCopy},
    {"BOOST.png", 366, 29, 31, 0, ERasterBlend::kOver},
    {"FREQ.png", 48, 29, 7, 1, ERasterBlend::kOver},
    {"OUT.png", 237, 87, 31, 2, ERasterBlend::kOver},
    {"OVER.png", 0, 201, 2, 3, ERasterBlend::kOver},
    {"BY.png", 516, 201, 2, 4, ERasterBlend::kOver},
};

int FrameFor(double value, int frames)
{
  if (frames < 2) return 1;
  const int i = 1 + static_cast<int>(0.5 + value * (frames - 1));
  return i < 1 ? 1 : (i > frames ? frames : i);
}

class EditorModuleTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Load(VARNOK_MODULE_PATH)) << host.LastError();
    for (const LayoutItem& item : kLayout)
    {
      for (int res : {1, 2})
      {
        std::string file = item.file;
        if (res == 2) file.insert(file.size() - 4, "@2x");
        const std::string path = host.BundleFolder() + "/Contents/Resources/" + file;
        (res == 1 ? pictures : pictures2x).emplace_back(LoadPNG(path.c_str(), nullptr));
        ASSERT_NE((res == 1 ? pictures : pictures2x).back(), nullptr) << "bundle picture missing: " << path;
      }
    }
  }

  // What the editor must show for the controller's current values; at
  // resolution 2 the twice-size pictures at twice the positions, as a
  // screen scale of 2 shows them.
  std::vector<uint32_t> Expected(int res = 1) const
  {
    const int width = kEditorWidth * res, height = kEditorHeight * res;
    std::unique_ptr<RasterImage> canvas(RasterImage::Create(width, height));
    for (size_t k = 0; k < std::size(kLayout); ++k)
    {
      const LayoutItem& item = kLayout[k];
      const RasterImage& pic = res == 1 ? *pictures[k] : *pictures2x[k];
      const double value = item.param >= 0 ? host.Controller()->getParamNormalized(item.param) : 0.0;
      const int frameH = pic.getHeight() / item.frames;
      const int frame = FrameFor(value, item.frames);
      const int srcY =
          frame > 1 ? static_cast<int>(0.5 + static_cast<double>(pic.getHeight()) * (frame - 1) / item.frames) : 0;
      RasterBlit(pic, 0, srcY, pic.getWidth(), frameH, *canvas, item.x * res, item.y * res, item.blend, 1.0f);
    }
    std::vector<uint32_t> rgb(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) rgb[static_cast<size_t>(y) * width + x] = canvas->GetPixel(x, y) & 0xFFFFFFu;
    return rgb;
  }

  std::vector<uint32_t> Shown() const
  {
    return host.Capture(host.FindChild(), host.EditorWidth(), host.EditorHeight());
  }

  // Runs the host loop until the window shows what the values say (at most
  // two seconds); the mismatch count of the last comparison otherwise.
  size_t WaitUntilShowsExpected(int res = 1)
  {
    size_t mismatches = 0;
    host.Loop().RunUntil(
        [&] {
          const std::vector<uint32_t> shown = Shown(), expected = Expected(res);
          mismatches = shown.size() == expected.size() ? 0 : expected.size();
          for (size_t i = 0; i < shown.size() && i < expected.size(); ++i) mismatches += shown[i] != expected[i];
          return mismatches == 0;
        },
        2000);
    return mismatches;
  }

  // The Boost knob's rectangle in view pixels, from its picture.
  IRECT BoostRect() const
  {
    const RasterImage& pic = *pictures[1];
    return IRECT(
        kLayout[1].x, kLayout[1].y, kLayout[1].x + pic.getWidth(), kLayout[1].y + pic.getHeight() / kLayout[1].frames);
  }

  // A left-button drag from the Boost knob's centre, `steps` moves of `dy`.
  void DragBoost(int steps, int dy)
  {
    const IRECT r = BoostRect();
    // View pixel (c, r) is editor (c - 2, r - 2).
    int c = (r.L + r.R) / 2 + 2, row = (r.T + r.B) / 2 + 2;
    host.MovePointerTo(c, row);
    host.Loop().RunFor(20);
    host.Button(1, true);
    host.Loop().RunFor(30);
    for (int i = 0; i < steps; ++i)
    {
      row += dy;
      host.MovePointerTo(c, row);
      host.Loop().RunFor(20);
    }
    host.Button(1, false);
    host.Loop().RunFor(30);
  }

  bool OpenAndMap()
  {
    if (!host.OpenEditor()) return false;
    return host.MapChildAndSettle(100);
  }

  EditorHost host;
  std::vector<std::unique_ptr<RasterImage>> pictures, pictures2x;
};

}  // namespace

TEST_F(EditorModuleTest, OpensAsAnEmbeddedChildAndPaintsTheWholeEditor)
{
  ASSERT_TRUE(host.OpenEditor()) << host.LastError();
  const Window child = host.FindChild();
  ASSERT_NE(child, 0u);
  XWindowAttributes attr;
  ASSERT_TRUE(XGetWindowAttributes(host.HostDisplay(), child, &attr));
  EXPECT_EQ(attr.map_state, IsUnmapped);
  EXPECT_EQ(attr.width, kEditorWidth);
  EXPECT_EQ(attr.height, kEditorHeight);
  const Atom info = XInternAtom(host.HostDisplay(), "_XEMBED_INFO", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(host.HostDisplay(), child, info, 0, 2, False, AnyPropertyType, &type, &format, &n, &after, &data);
  EXPECT_EQ(n, 2u) << "_XEMBED_INFO missing";
  if (data) XFree(data);

  ASSERT_TRUE(host.MapChildAndSettle(50));
  EXPECT_EQ(WaitUntilShowsExpected(), 0u);
  EXPECT_EQ(host.Loop().TimerCount(), 1);
  EXPECT_EQ(host.Loop().HandlerCount(), 1);
}

TEST_F(EditorModuleTest, DraggingTheBoostKnobEditsTheParameterAndRepaintsIt)
{
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  ASSERT_EQ(WaitUntilShowsExpected(), 0u);
  const double before = host.Controller()->getParamNormalized(kBoostParam);
  const std::vector<uint32_t> shownBefore = Shown();

  const int steps = 4, dy = -12;
  DragBoost(steps, dy);

  // begin, one perform per move, end; all for Boost.
  const std::vector<EditRecord>& rec = host.Handler().records;
  ASSERT_GE(rec.size(), 3u);
  EXPECT_EQ(rec.front().kind, EditRecord::kBegin);
  EXPECT_EQ(rec.back().kind, EditRecord::kEnd);
  int performs = 0;
  double last = before;
  for (const EditRecord& r : rec)
  {
    EXPECT_EQ(r.id, static_cast<Steinberg::Vst::ParamID>(kBoostParam));
    if (r.kind != EditRecord::kPerform) continue;
    ++performs;
    EXPECT_GT(r.value, last) << "dragging up raises the value";
    last = r.value;
  }
  EXPECT_EQ(performs, steps);

  // Four times the knob's height sweeps the whole range.
  const double expected = before + static_cast<double>(-dy * steps) / (4.0 * BoostRect().H());
  const double now = host.Controller()->getParamNormalized(kBoostParam);
  EXPECT_NEAR(now, expected, 1e-9);
  EXPECT_NEAR(last, now, 1e-12);
  ASSERT_GT(FrameFor(now, 31), FrameFor(before, 31)) << "the gesture must reach another frame";

  EXPECT_EQ(WaitUntilShowsExpected(), 0u) << "the window does not show the knob's new frame";
  EXPECT_NE(Shown(), shownBefore);
}

TEST_F(EditorModuleTest, RightClickOnAKnobAsksTheHostForItsContextMenu)
{
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  const IRECT r = BoostRect();
  host.MovePointerTo((r.L + r.R) / 2 + 2, (r.T + r.B) / 2 + 2);
  host.Loop().RunFor(20);
  host.Button(3, true);
  host.Loop().RunUntil([&] { return !host.Handler().records.empty(); }, 1000);
  host.Button(3, false);
  host.Loop().RunFor(30);
  const std::vector<EditRecord>& rec = host.Handler().records;
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(rec.front().kind, EditRecord::kContextMenu);
  EXPECT_EQ(rec.front().id, static_cast<Steinberg::Vst::ParamID>(kBoostParam));
  for (const EditRecord& e : rec) EXPECT_NE(e.kind, EditRecord::kBegin) << "no gesture starts on a right click";
}

TEST_F(EditorModuleTest, CloseReopenAndRemoveWithATimerTickPending)
{
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  DragBoost(3, -10);
  ASSERT_EQ(WaitUntilShowsExpected(), 0u);

  // Close and reopen: the new window paints in full with the current values.
  host.CloseEditor();
  EXPECT_EQ(host.FindChild(), 0u);
  EXPECT_EQ(host.Loop().TimerCount(), 0);
  EXPECT_EQ(host.Loop().HandlerCount(), 0);
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  EXPECT_EQ(WaitUntilShowsExpected(), 0u);

  // Make the knob dirty, then remove the editor while its repaint tick is due.
  DragBoost(2, -10);
  int callsAtRemove = -1;
  host.Loop().beforeTimers = [&] {
    if (callsAtRemove < 0)
    {
      host.CloseEditor();
      callsAtRemove = host.Loop().TimerCalls();
    }
  };
  host.Loop().RunFor(150);
  host.Loop().beforeTimers = nullptr;
  ASSERT_GE(callsAtRemove, 0);
  EXPECT_EQ(host.Loop().TimerCalls(), callsAtRemove) << "a timer ran after removed()";
  EXPECT_EQ(host.Loop().TimerCount(), 0);
  EXPECT_EQ(host.Loop().HandlerCount(), 0);
  EXPECT_EQ(host.Loop().RefsHeld(), 0);
  EXPECT_EQ(host.FindChild(), 0u);
}

TEST_F(EditorModuleTest, HostClosingTheEditorInsideAnEditOrAfterDestroyingTheParent)
{
  // A host that removes the editor when an edit ends: removed() runs inside
  // the plug-in's X event callback.
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  host.Handler().onRecord = [&](const EditRecord& r) {
    if (r.kind == EditRecord::kEnd) host.CloseEditor();
  };
  DragBoost(2, -10);
  host.Handler().onRecord = nullptr;
  host.Loop().RunFor(100);
  EXPECT_EQ(host.View(), nullptr);
  EXPECT_EQ(host.Loop().TimerCount(), 0);
  EXPECT_EQ(host.Loop().HandlerCount(), 0);

  // A host that destroys the parent window first and calls removed() later.
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  host.DestroyParent();
  host.Loop().RunFor(100);
  host.CloseEditor();
  host.Loop().RunFor(50);
  EXPECT_EQ(host.Loop().TimerCount(), 0);
  EXPECT_EQ(host.Loop().RefsHeld(), 0);
  // The host lives on and can open the editor again.
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  EXPECT_EQ(WaitUntilShowsExpected(), 0u);
}

TEST_F(EditorModuleTest, HostReleasingTheViewWithoutRemovedClosesTheWindow)
{
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  ASSERT_NE(host.FindChild(), 0u);
  host.CloseEditor(false);
  host.Loop().RunFor(50);
  EXPECT_EQ(host.FindChild(), 0u) << "the window outlived its view";
  EXPECT_EQ(host.Loop().TimerCount(), 0);
  EXPECT_EQ(host.Loop().HandlerCount(), 0);
  EXPECT_EQ(host.Loop().RefsHeld(), 0);
  // The next view opens and paints as usual.
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  EXPECT_EQ(WaitUntilShowsExpected(), 0u);
}

TEST_F(EditorModuleTest, AtEachScreenScaleTheWindowSizeGesturesAndPixelsFollow)
{
  struct Case
  {
    double scale;
    int width, height;
  } cases[] = {{1.0, 554, 228}, {1.5, 831, 342}, {2.0, 1108, 456}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.scale);
    host.Handler().records.clear();
    ASSERT_TRUE(host.OpenEditor(c.scale)) << host.LastError();
    ASSERT_TRUE(host.MapChildAndSettle(100)) << host.LastError();
    XWindowAttributes attr;
    ASSERT_TRUE(XGetWindowAttributes(host.HostDisplay(), host.FindChild(), &attr));
    EXPECT_EQ(attr.width, c.width);
    EXPECT_EQ(attr.height, c.height);
    if (c.scale == 2.0)
    {
      EXPECT_EQ(WaitUntilShowsExpected(2), 0u) << "the window does not show the twice-size drawing";
    }

    // Drag the Boost knob at its scaled position: up by 6 editor pixels a
    // step. Editor position e is device position ceil((e + 2) x scale).
    const IRECT r = BoostRect();
    const double before = host.Controller()->getParamNormalized(kBoostParam);
    const int column = int(std::ceil(((r.L + r.R) / 2 + 2) * c.scale));
    const int row = int(std::ceil(((r.T + r.B) / 2 + 2) * c.scale));
    const int steps = 3, editorStep = 6;
    host.MovePointerTo(column, row);
    host.Loop().RunFor(20);
    host.Button(1, true);
    host.Loop().RunFor(30);
    for (int i = 1; i <= steps; ++i)
    {
      host.MovePointerTo(column, row - int(std::lround(i * editorStep * c.scale)));
      host.Loop().RunFor(20);
    }
    host.Button(1, false);
    host.Loop().RunFor(30);
    const std::vector<EditRecord>& rec = host.Handler().records;
    ASSERT_FALSE(rec.empty());
    for (const EditRecord& e : rec)
      EXPECT_EQ(e.id, static_cast<Steinberg::Vst::ParamID>(kBoostParam)) << "only the Boost knob is edited";
    const double moved = double(steps * editorStep) / (4.0 * r.H());
    EXPECT_NEAR(host.Controller()->getParamNormalized(kBoostParam), before + moved, 1e-9);
    host.CloseEditor();  // the next scale's drag goes on from this value
  }
}

TEST_F(EditorModuleTest, ScaleChangedWhileOpenResizesAndRepaintsTheWindow)
{
  ASSERT_TRUE(OpenAndMap()) << host.LastError();
  ASSERT_EQ(WaitUntilShowsExpected(), 0u);
  EXPECT_EQ(host.SetContentScale(2.0), Steinberg::kResultTrue);
  host.Loop().RunFor(50);
  EXPECT_EQ(host.EditorWidth(), 1108) << "the host was asked to resize";
  EXPECT_EQ(host.EditorHeight(), 456);
  XWindowAttributes attr;
  ASSERT_TRUE(XGetWindowAttributes(host.HostDisplay(), host.FindChild(), &attr));
  EXPECT_EQ(attr.width, 1108);
  EXPECT_EQ(attr.height, 456);
  EXPECT_EQ(WaitUntilShowsExpected(2), 0u);
  EXPECT_EQ(host.SetContentScale(8.0), Steinberg::kResultFalse);
  EXPECT_EQ(host.SetContentScale(1.0), Steinberg::kResultTrue);
  EXPECT_EQ(WaitUntilShowsExpected(), 0u) << "back at scale 1: today's editor";
}
