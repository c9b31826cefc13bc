/*
 * Drives the plug-in's editor without a window: fake mouse gestures and parameter changes go into
 * the graphics object, and the results are read back from the parameters, the filmstrip frames,
 * the drawn pixels and the edits the component handler recorded. The fixture builds the picture
 * bundle once for the suite and a fresh plug-in object for each test, so tests share pictures but
 * no parameter state. Controls are addressed by index throughout: 0 is the background, 1 to 3 are
 * the boost, frequency and output knobs, 4 and 5 the oversampling and bypass switches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/raster/RasterImage.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "tests/plugin/BundleFixture.h"
#include "tests/framework/vst3/FakeHost.h"

namespace {

using fakehost::Edit;

// A VARNOK object initialised by a fake host, with its generated pictures
// in a registered bundle and a component handler that records edits.
class Layout : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // Works on a copy because the double-size pictures are appended to it; with both sets in one
    // bundle, the scale 2 test finds its pictures too.
    std::vector<std::string> pictures = kAllPictures;
    pictures.insert(pictures.end(), kAllPictures2x.begin(), kAllPictures2x.end());
    bundle = new TempBundle(kVARNOKBundleID, pictures);
  }
  static void TearDownTestSuite()
  {
    delete bundle;
    bundle = nullptr;
  }

  // The steps depend on each other: the bundle has to be in place before the object is made, and
  // the graphics are fetched last. A failed ASSERT here keeps the test body from running.
  void SetUp() override
  {
    ASSERT_TRUE(bundle->Ok());
    plug = MakePlug();
    ASSERT_NE(plug, nullptr);
    ASSERT_EQ(plug->initialize(&hostApp), Steinberg::kResultOk);
    ASSERT_EQ(plug->setComponentHandler(&handler), Steinberg::kResultOk);
    graphics = GetGraphics(plug);
    ASSERT_NE(graphics, nullptr);
  }
  // Runs before the fixture's members are destroyed, so the host and the handler still exist while
  // the object shuts down. The graphics pointer was obtained from the object and is not deleted
  // here.
  void TearDown() override
  {
    plug->terminate();
    plug->release();
  }

  IControl* Control(int i) { return graphics->GetControl(i); }
  IRECT Rect(int i) { return Control(i)->GetRECT(); }
  // Knobs and bitmap controls are reached through different classes, so the cast decides whose
  // GetBitmap is called.
  int Frames(int i)
  {
    if (auto* knob = dynamic_cast<IKnobMultiControl*>(Control(i))) return knob->GetBitmap().mFrameCount;
    return dynamic_cast<IBitmapControl*>(Control(i))->GetBitmap().mFrameCount;
  }
  // -1 for a missing control, so the comparison fails instead of reading
  // through a null pointer.
  int ShownFrame(int i)
  {
    // The frame is worked out from the control's value, not read from pixels, and counts from 1:
    // with 31 frames, value 0 gives frame 1, 0.5 gives 16 and 1 gives 31.
    const IControl* control = Control(i);
    return control ? FilmstripFrameForValue(control->GetValue(), Frames(i)) : -1;
  }
  int CentreX(int i) { return (Rect(i).L + Rect(i).R) / 2; }
  int CentreY(int i) { return (Rect(i).T + Rect(i).B) / 2; }

  static TempBundle* bundle;
  fakehost::HostApp hostApp;
  fakehost::ComponentHandler handler;
  VARNOK* plug = nullptr;
  IGraphics* graphics = nullptr;
  IMouseMod left{true, false};
};

TempBundle* Layout::bundle = nullptr;

TEST_F(Layout, ControlsMatchTheLayoutTable)
{
  EXPECT_EQ(graphics->Width(), 554);
  EXPECT_EQ(graphics->Height(), 228);
  EXPECT_EQ(graphics->TimerRate(), 25);
  EXPECT_STREQ(graphics->GetBundleID(), "com.Quillmarsh.vst3.VARNOK");
  ASSERT_EQ(graphics->NControls(), 6);

  enum Kind
  {
    kBackground,
    kKnob,
    kSwitch
  };
  // A row's position is the control's index, so the table also fixes the order in which controls
  // are attached. A param of -1 marks a control tied to no parameter.
  struct Row
  {
    Kind kind;
    int x, y, param, frames, blend;
  } rows[] = {
      {kBackground, 0, 0, -1, 1, IChannelBlend::kBlendCopy},
      {kKnob, 366, 29, VARNOK::kBoost, 31, IChannelBlend::kBlendOver},
      {kKnob, 48, 29, VARNOK::kFrequency, 7, IChannelBlend::kBlendOver},
      {kKnob, 237, 87, VARNOK::kOutput, 31, IChannelBlend::kBlendOver},
      {kSwitch, 0, 201, VARNOK::kOversampling, 2, IChannelBlend::kBlendOver},
      {kSwitch, 516, 201, VARNOK::kBypass, 2, IChannelBlend::kBlendOver},
  };
  const IRECT editor(0, 0, 554, 228);
  for (int i = 0; i < 6; ++i)
  {
    const Row& row = rows[i];
    IControl* c = Control(i);
    auto* knob = dynamic_cast<IKnobMultiControl*>(c);
    if (row.kind == kKnob)
    {
      ASSERT_NE(knob, nullptr) << i;
      EXPECT_EQ(knob->GetDragAxis(), kDragVertical);
      EXPECT_EQ(knob->GetGearing(), 4.0);
    }
    else
    {
      // Comparing the two booleans checks both directions: the switches must be switch controls
      // and the background must not be one.
      EXPECT_EQ(dynamic_cast<ISwitchControl*>(c) != nullptr, row.kind == kSwitch) << i;
      EXPECT_NE(dynamic_cast<IBitmapControl*>(c), nullptr) << i;
    }
    EXPECT_EQ(c->ParamIdx(), row.param) << i;
    EXPECT_EQ(Frames(i), row.frames) << i;
    EXPECT_EQ(c->GetBlend().mBlendMethod, row.blend) << i;
    EXPECT_EQ(c->GetBlend().mBlendWeight, 1.0f) << i;
    EXPECT_EQ(Rect(i).L, row.x) << i;
    EXPECT_EQ(Rect(i).T, row.y) << i;
    EXPECT_GT(Rect(i).W(), 0) << i;
    EXPECT_GT(Rect(i).H(), 0) << i;
    // A rectangle equals its intersection with the editor just when no part of it sticks out.
    EXPECT_EQ(Rect(i).Intersect(editor), Rect(i)) << "control " << i << " lies inside the editor";
    EXPECT_EQ(c->GetTargetRECT(), Rect(i)) << i;
  }
  EXPECT_EQ(Rect(0), editor) << "the background covers the editor";
}

TEST_F(Layout, FilmstripsHoldWholeFrames)
{
  for (int i = 1; i < 6; ++i)
  {
    const IBitmap& b = dynamic_cast<IKnobMultiControl*>(Control(i))
                           ? dynamic_cast<IKnobMultiControl*>(Control(i))->GetBitmap()
                           : dynamic_cast<IBitmapControl*>(Control(i))->GetBitmap();
    // Frames are stacked vertically, so a remainder would put frame boundaries between pixel rows.
    EXPECT_EQ(b.H % b.mFrameCount, 0) << "control " << i;
    EXPECT_FALSE(b.mHorizontalStrip);
  }
}

TEST_F(Layout, FreshEditorShowsTheDefaults)
{
  // Output starts in the middle of its range, 1 + 0.5 * 30 = frame 16 of 31; bypass starts
  // switched on, hence frame 2.
  const int expected[6] = {1, 1, 1, 16, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ShownFrame(i), expected[i]) << "control " << i;
  IRECT dirty;
  EXPECT_TRUE(graphics->IsDirty(&dirty));
  EXPECT_EQ(dirty, IRECT(0, 0, 554, 228));
}

TEST_F(Layout, HostChangeRepaintsOnlyItsControl)
{
  IRECT all(0, 0, 554, 228);
  // A fresh editor is dirty all over, so it is drawn once first; otherwise the dirty rectangle
  // checked below could not shrink to the one knob. The back buffer is fetched after this draw.
  graphics->Draw(&all);
  const RasterImage* back = graphics->GetBackBuffer();
  ASSERT_NE(back, nullptr);
  auto snapshot = [&](const IRECT& r) {
    std::vector<uint32_t> px;
    for (int y = r.T; y < r.B; ++y)
      for (int x = r.L; x < r.R; ++x) px.push_back(back->GetPixel(x, y));
    return px;
  };
  const auto before = snapshot(Rect(1));
  // This patch ends at y 20, above the topmost knob at y 29, so it holds background alone and must
  // survive the knob's repaint unchanged.
  const auto bgBefore = snapshot(IRECT(250, 5, 300, 20));

  graphics->SetParameterFromPlug(VARNOK::kBoost, 1.0, true);  // as a processing block does
  IRECT dirty;
  ASSERT_TRUE(graphics->IsDirty(&dirty));
  EXPECT_EQ(dirty, Rect(1));
  graphics->Draw(&dirty);
  EXPECT_NE(snapshot(Rect(1)), before) << "the knob shows its new frame";
  EXPECT_EQ(snapshot(IRECT(250, 5, 300, 20)), bgBefore);
  EXPECT_EQ(ShownFrame(1), 31);
}

TEST_F(Layout, KnobGestureReachesTheComponentHandler)
{
  // Four of the knob's own frame heights sweep the whole range.
  struct Case
  {
    int control, param;
    double topPlain;
  } cases[] = {
      {1, VARNOK::kBoost, 32.0},
      {3, VARNOK::kOutput, 30.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.control);
    graphics->SetParameterFromPlug(c.param, 0.0, true);  // start at the bottom
    handler.edits.clear();
    const int frameH = Rect(c.control).H();
    const int x = CentreX(c.control), y = CentreY(c.control);
    graphics->OnMouseDown(x, y, &left);
    // With a gearing of 4, each frame height dragged adds 0.25 to the normalised value. One begin,
    // four performs and one end make the six edits expected below.
    for (int step = 1; step <= 4; ++step) graphics->OnMouseDrag(x, y - step * frameH, &left);
    graphics->OnMouseUp(x, y - 4 * frameH, &left);

    const auto id = Steinberg::Vst::ParamID(c.param);
    // Fatal on purpose, because the checks below index into the list.
    ASSERT_EQ(handler.edits.size(), 6u);
    EXPECT_EQ(handler.edits.front(), (Edit{'b', id, 0.0}));
    EXPECT_EQ(handler.edits.back(), (Edit{'e', id, 0.0}));
    for (int step = 1; step <= 4; ++step)
    {
      EXPECT_EQ(handler.edits[size_t(step)].kind, 'p');
      EXPECT_EQ(handler.edits[size_t(step)].id, id);
      EXPECT_NEAR(handler.edits[size_t(step)].value, 0.25 * step, 1e-12);
    }
    EXPECT_DOUBLE_EQ(plug->GetParam(c.param)->Value(), c.topPlain);
    EXPECT_EQ(ShownFrame(c.control), 31);
  }
}

TEST_F(Layout, FrequencyStepsOneFrameEverySixthOfTheSweep)
{
  // Seven frames leave six steps between them, so a sweep of 4 * 150 = 600 px gives 100 px a step.
  // The assertion below makes sure the division drops nothing.
  const int sixth = 4 * Rect(2).H() / 6;  // 100 px for a 150 px frame
  ASSERT_EQ(4 * Rect(2).H() % 6, 0);
  const int x = CentreX(2), y = CentreY(2);
  graphics->OnMouseDown(x, y, &left);
  graphics->OnMouseDrag(x, y - sixth, &left);
  EXPECT_EQ(ShownFrame(2), 2);
  EXPECT_EQ(plug->GetParam(VARNOK::kFrequency)->Int(), 1);
  // Distances count from the mouse-down point: 300 of 600 px is half the range, so step 3 and
  // frame 4. The pointer goes from y 104 to -196, so the drag must keep working above the editor's
  // top edge.
  graphics->OnMouseDrag(x, y - 3 * sixth, &left);
  graphics->OnMouseUp(x, y - 3 * sixth, &left);
  EXPECT_EQ(ShownFrame(2), 4);
  EXPECT_EQ(plug->GetParam(VARNOK::kFrequency)->Int(), 3);
}

TEST_F(Layout, SwitchesToggleTheirParameters)
{
  struct Case
  {
    int control, param;
    double after;
  } cases[] = {
      {4, VARNOK::kOversampling, 1.0},
      {5, VARNOK::kBypass, 0.0},
  };
  // The two switches start in opposite states, so together the cases cover switching on and
  // switching off. Begin and end edits are recorded with value 0.0; the perform edit between them
  // carries the new value.
  for (const auto& c : cases)
  {
    handler.edits.clear();
    graphics->OnMouseDown(CentreX(c.control), CentreY(c.control), &left);
    graphics->OnMouseUp(CentreX(c.control), CentreY(c.control), &left);
    EXPECT_EQ(handler.edits,
              (std::vector<Edit>{{'b', Steinberg::Vst::ParamID(c.param), 0.0},
                                 {'p', Steinberg::Vst::ParamID(c.param), c.after},
                                 {'e', Steinberg::Vst::ParamID(c.param), 0.0}}));
    EXPECT_EQ(plug->GetParam(c.param)->Value(), c.after);
    EXPECT_EQ(ShownFrame(c.control), c.after > 0.5 ? 2 : 1);
  }
}

TEST_F(Layout, ControlsWinClicksOverTheBackground)
{
  // Each centre also lies inside the background, which spans the editor, so the control on top has
  // to win. The point (277, 20) is above the knobs and falls through to index 0.
  for (int i = 1; i < 6; ++i) EXPECT_EQ(graphics->GetMouseControlIdx(CentreX(i), CentreY(i)), i);
  EXPECT_EQ(graphics->GetMouseControlIdx(277, 20), 0);
  EXPECT_FALSE(graphics->OnKeyDown(277, 20, 12)) << "keys go back to the host";
}

TEST_F(Layout, DoubleClickRestoresTheValuesAtCreation)
{
  // Automation moves every knob away from its initial value.
  for (int p : {VARNOK::kBoost, VARNOK::kFrequency, VARNOK::kOutput}) graphics->SetParameterFromPlug(p, 0.8, true);
  // Normalised values for boost, frequency and output, in control order; the loop starts at
  // control 1, hence the i - 1. Output's 0.5 is the plain value 0.0 checked at the end.
  const double initial[3] = {0.0, 0.0, 0.5};
  for (int i = 1; i <= 3; ++i)
  {
    handler.edits.clear();
    EXPECT_FALSE(graphics->OnMouseDblClick(CentreX(i), CentreY(i), &left));
    EXPECT_EQ(Control(i)->GetValue(), initial[i - 1]);
    ASSERT_EQ(handler.edits.size(), 1u) << "a perform-edit only";
    EXPECT_EQ(handler.edits[0].kind, 'p');
    EXPECT_EQ(handler.edits[0].value, initial[i - 1]);
  }
  EXPECT_DOUBLE_EQ(plug->GetParam(VARNOK::kOutput)->Value(), 0.0);
}

TEST_F(Layout, GeneratedTwiceSizeSetFitsEveryPicture)
{
  // Any picture that is not exactly twice its scale-1 size would drop the
  // whole editor back to the enlarged scale-1 set.
  ASSERT_TRUE(graphics->SetScale(2.0));
  EXPECT_TRUE(graphics->UsesHighResolutionPictures());
  EXPECT_EQ(graphics->DeviceWidth(), 1108);
  EXPECT_EQ(graphics->DeviceHeight(), 456);
  ASSERT_TRUE(graphics->SetScale(1.0));
}

TEST_F(Layout, SecondInstanceSharesTheDecodedPictures)
{
  // This object is never initialised with a host, so it is released without a terminate call.
  VARNOK* other = MakePlug();
  ASSERT_NE(other->GetGUI(), nullptr);
  for (int i = 1; i < 6; ++i)
  {
    auto image = [](IControl* c) {
      if (auto* k = dynamic_cast<IKnobMultiControl*>(c)) return k->GetBitmap().mImage;
      return dynamic_cast<IBitmapControl*>(c)->GetBitmap().mImage;
    };
    EXPECT_EQ(image(GetGraphics(other)->GetControl(i)), image(Control(i))) << i;
  }
  other->release();
}

}  // namespace
