#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "tests/framework/graphics/EditorFakes.h"

namespace {

TEST(Filmstrip, FrameForValue)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    double value;
    int frames, expected;
  } cases[] = {
      {0.0, 31, 1},
      {0.5, 31, 16},
      {1.0, 31, 31},
      {1.0 / 60.0, 31, 2},
      {std::nextafter(1.0 / 60.0, 0.0), 31, 1},  // the first boundary
      {0.0, 7, 1},
      {1.0 / 6, 7, 2},
      {2.0 / 6, 7, 3},
      {3.0 / 6, 7, 4},
      {4.0 / 6, 7, 5},
      {5.0 / 6, 7, 6},
      {1.0, 7, 7},
      {0.0, 2, 1},
      {0.49, 2, 1},
      {0.5, 2, 2},
      {1.0, 2, 2},
      {0.7, 1, 1},
      {0.7, 0, 1},
      {-0.5, 31, 1},
      {1.7, 31, 31},
      {nan, 31, 1},
      {1e300, 31, 31},
      {-1e300, 31, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilmstripFrameForValue(c.value, c.frames), c.expected) << c.value << " of " << c.frames;
}

// A plug-in with three 0..10 parameters, a 7-frame knob of 10 x 20 pixels
// frames bound to parameter 0 and a 2-frame switch bound to parameter 1.
class Controls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    knob = new IKnobMultiControl(&plug, 10, 5, 0, IBitmap(knobStrip.get(), 10, 140, 7));
    toggle = new ISwitchControl(&plug, 40, 5, 1, IBitmap(switchStrip.get(), 8, 16, 2));
    graphics.AttachControl(
        new IBitmapControl(&plug, 0, 0, -1, IBitmap(bgStrip.get(), 60, 40), IChannelBlend::kBlendCopy));
    graphics.AttachControl(knob);
    graphics.AttachControl(toggle);
  }

  double LastPerformed() const { return plug.mPerformed.empty() ? -1.0 : plug.mPerformed.back(); }

  std::unique_ptr<RasterImage> knobStrip = MakeStrip(10, 20, 7);
  std::unique_ptr<RasterImage> switchStrip = MakeStrip(8, 8, 2);
  std::unique_ptr<RasterImage> bgStrip = MakeStrip(60, 40, 1);
  RecordingPlug plug;
  TestGraphics graphics{&plug, 60, 40};
  IKnobMultiControl* knob = nullptr;
  ISwitchControl* toggle = nullptr;
  IMouseMod left{true, false};
};

TEST_F(Controls, ConstructedState)
{
  EXPECT_EQ(knob->GetRECT(), IRECT(10, 5, 20, 25)) << "one frame at the position";
  EXPECT_EQ(knob->GetTargetRECT(), knob->GetRECT());
  EXPECT_EQ(toggle->GetRECT(), IRECT(40, 5, 48, 13));
  EXPECT_EQ(knob->GetDragAxis(), kDragVertical);
  EXPECT_EQ(knob->GetGearing(), 4.0);
  EXPECT_EQ(knob->GetBlend().mBlendMethod, IChannelBlend::kBlendOver);
  EXPECT_EQ(toggle->GetBlend().mBlendMethod, IChannelBlend::kBlendOver);
  EXPECT_EQ(knob->GetValue(), 0.0);
  EXPECT_EQ(knob->GetResetValue(), -1.0);
  EXPECT_TRUE(knob->IsDirty());
  EXPECT_STREQ(knob->GetTextStyle().mFontName, "Monaco");
  EXPECT_EQ(knob->GetTextStyle().mFontSize, 10);
  EXPECT_EQ(knob->GetTextStyle().mAlignment, IText::kAlignCenter);
}

TEST_F(Controls, DragGearing)
{
  struct Case
  {
    const char* what;
    IMouseMod mod;
    int dY;
    double start, expected;
  } cases[] = {
      {"up by the height", IMouseMod(true, false), -20, 0.0, 0.25},
      {"down by the height", IMouseMod(true, false), 20, 0.5, 0.25},
      {"shift is finer", IMouseMod(true, false, true), -20, 0.0, 0.025},
      {"control is finer", IMouseMod(true, false, false, true), -20, 0.0, 0.025},
      {"alt is not", IMouseMod(true, false, false, false, true), -20, 0.0, 0.25},
      {"past the top", IMouseMod(true, false), -200, 0.9, 1.0},
      {"past the bottom", IMouseMod(true, false), 200, 0.1, 0.0},
  };
  for (auto c : cases)
  {
    knob->SetValue(c.start);
    knob->OnMouseDrag(0, 0, 7, c.dY, &c.mod);
    EXPECT_NEAR(knob->GetValue(), c.expected, 1e-12) << c.what;
    EXPECT_NEAR(LastPerformed(), c.expected, 1e-12) << c.what << ": sent to the plug-in";
  }
  // From a clamped end the reverse drag responds at once.
  knob->OnMouseDrag(0, 0, 0, -2, &left);
  EXPECT_NEAR(knob->GetValue(), 0.025, 1e-12);
}

TEST_F(Controls, HorizontalKnobUsesWidthAndDX)
{
  IKnobControl* h = new IKnobMultiControl(&plug, 0, 0, 2, IBitmap(knobStrip.get(), 10, 140, 7), kDragHorizontal, 2.0);
  graphics.AttachControl(h);
  h->OnMouseDrag(0, 0, 5, -100, &left);
  EXPECT_DOUBLE_EQ(h->GetValue(), 0.25);  // 5 / 10 / 2
}

TEST_F(Controls, WheelSteps)
{
  struct Case
  {
    IMouseMod mod;
    int d;
    double start, expected;
  } cases[] = {
      {IMouseMod(true, false), 1, 0.5, 0.51},
      {IMouseMod(true, false), -3, 0.5, 0.47},
      {IMouseMod(true, false, true), 1, 0.5, 0.501},
      {IMouseMod(true, false, false, true), -1, 0.5, 0.499},
      {IMouseMod(true, false), 0, 0.5, 0.5},
      {IMouseMod(true, false), 5, 0.99, 1.0},
  };
  for (auto c : cases)
  {
    plug.mPerformed.clear();
    knob->SetValue(c.start);
    knob->OnMouseWheel(0, 0, &c.mod, c.d);
    EXPECT_NEAR(knob->GetValue(), c.expected, 1e-12) << c.d;
    ASSERT_EQ(plug.mPerformed.size(), 1u) << "even d = 0 is sent";
    EXPECT_NEAR(LastPerformed(), c.expected, 1e-12);
  }
}

TEST_F(Controls, SwitchClicksStepAndWrap)
{
  toggle->SetValue(0.0);
  toggle->OnMouseDown(0, 0, &left);
  EXPECT_EQ(toggle->GetValue(), 1.0);
  EXPECT_EQ(FilmstripFrameForValue(toggle->GetValue(), 2), 2);
  toggle->OnMouseDown(0, 0, &left);
  EXPECT_EQ(toggle->GetValue(), 0.0);
  EXPECT_EQ(plug.mPerformed, (std::vector<double>{1.0, 0.0}));

  // A three-frame switch steps by one half and wraps after the last frame.
  auto strip = MakeStrip(4, 4, 3);
  auto* three = new ISwitchControl(&plug, 0, 0, 2, IBitmap(strip.get(), 4, 12, 3));
  graphics.AttachControl(three);
  std::vector<double> seen;
  for (int i = 0; i < 4; ++i)
  {
    three->OnMouseDown(0, 0, &left);
    seen.push_back(three->GetValue());
  }
  EXPECT_EQ(seen, (std::vector<double>{0.5, 1.0, 0.0, 0.5}));
}

TEST_F(Controls, SwitchDoubleClickTogglesTwice)
{
  graphics.SetParameterFromPlug(1, 1.0, true);
  // The window delivers the first press as a press, the second as a double click.
  graphics.OnMouseDown(44, 8, &left);
  graphics.OnMouseUp(44, 8, &left);
  graphics.OnMouseDblClick(44, 8, &left);
  EXPECT_EQ(toggle->GetValue(), 1.0);
  EXPECT_EQ(plug.mPerformed, (std::vector<double>{0.0, 1.0}));
}

TEST_F(Controls, DoubleClickRestoresTheFirstValueFromThePlug)
{
  knob->OnMouseDblClick(0, 0, &left);
  EXPECT_TRUE(plug.mPerformed.empty()) << "no default known yet";

  graphics.SetParameterFromPlug(0, 0.5, true);  // as the editor is attached
  graphics.SetParameterFromPlug(0, 0.9, true);  // automation, a preset, a state
  EXPECT_EQ(knob->GetResetValue(), 0.5);
  graphics.OnMouseDblClick(15, 10, &left);
  EXPECT_EQ(knob->GetValue(), 0.5);
  EXPECT_EQ(LastPerformed(), 0.5);
  EXPECT_EQ(plug.mLog, (std::vector<std::string>{"perform 0"})) << "no begin or end around it";
  EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 5.0);
}

TEST_F(Controls, ValuesFromThePlugPaintTwice)
{
  graphics.SetParameterFromPlug(0, 0.0, true);  // first value: becomes the default, equal to the current one
  IRECT all(0, 0, 60, 40);
  graphics.Draw(&all);
  EXPECT_FALSE(knob->IsDirty());

  graphics.SetParameterFromPlug(0, 0.0, true);
  EXPECT_FALSE(knob->IsDirty()) << "an equal value changes nothing";

  graphics.SetParameterFromPlug(0, 0.5, true);
  EXPECT_TRUE(knob->IsDirty());
  graphics.Draw(&all);
  EXPECT_TRUE(knob->IsDirty()) << "one more pass";
  graphics.Draw(&all);
  EXPECT_FALSE(knob->IsDirty());
  EXPECT_TRUE(plug.mPerformed.empty());
}

TEST_F(Controls, KnobDrawsTheFrameOfItsValue)
{
  graphics.PrepDraw();
  IRECT all(0, 0, 60, 40);
  for (int k = 0; k < 7; ++k)
  {
    graphics.SetParameterFromPlug(0, k / 6.0, true);
    graphics.Draw(&all);
    EXPECT_EQ(graphics.GetBackBuffer()->GetPixel(12, 7), 0xff000000u | uint32_t(k + 1)) << "value " << k << "/6";
  }
  EXPECT_EQ(graphics.GetBackBuffer()->GetPixel(5, 30), 0xff000001u) << "background copied";
}

// Whole gesture: the knob's drag values go out between begin and end, the
// parameter follows, and the drawn frame follows the parameter.
TEST_F(Controls, DragGestureReachesThePlugin)
{
  graphics.PrepDraw();
  IMouseMod mod(true, false);
  graphics.OnMouseDown(15, 20, &mod);
  graphics.OnMouseDrag(15, 10, &mod);   // up by half the height: +0.125
  graphics.OnMouseDrag(15, 10, &mod);   // repeated: dropped
  graphics.OnMouseDrag(15, -20, &mod);  // outside the control, still captured: +0.375
  graphics.OnMouseUp(15, -20, &mod);
  EXPECT_EQ(plug.mLog, (std::vector<std::string>{"begin 0", "perform 0", "perform 0", "end 0"}));
  ASSERT_EQ(plug.mPerformed.size(), 2u);
  EXPECT_DOUBLE_EQ(plug.mPerformed[0], 0.125);
  EXPECT_DOUBLE_EQ(plug.mPerformed[1], 0.5);
  EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 5.0);
  IRECT all(0, 0, 60, 40);
  graphics.Draw(&all);
  EXPECT_EQ(graphics.GetBackBuffer()->GetPixel(12, 7), 0xff000004u);
}

TEST_F(Controls, ControlWithoutParameterNeverCallsThePlugin)
{
  IControl* bg = graphics.GetControl(0);
  ASSERT_NE(bg, nullptr);
  bg->SetValue(0.3);
  bg->SetDirty(true);
  bg->OnMouseDblClick(0, 0, &left);
  IMouseMod right(false, true);
  bg->OnMouseDown(0, 0, &right);  // prompting is off: nothing opens
  EXPECT_TRUE(plug.mLog.empty());
}

TEST_F(Controls, GrayOutAndHide)
{
  knob->GrayOut(true);
  EXPECT_TRUE(knob->IsGrayed());
  EXPECT_EQ(knob->GetBlend().mBlendWeight, 0.25f);
  knob->GrayOut(false);
  EXPECT_EQ(knob->GetBlend().mBlendWeight, 1.0f);
  knob->SetClean();
  knob->Hide(true);
  EXPECT_TRUE(knob->IsHidden());
  EXPECT_TRUE(knob->IsDirty());
  EXPECT_TRUE(knob->RepaintAgainPending());
  EXPECT_TRUE(plug.mLog.empty()) << "neither pushes the value";
}

TEST_F(Controls, UserInputMarksDirtyOnlyOnChange)
{
  knob->SetValue(0.2);
  knob->SetClean();
  knob->SetValueFromUserInput(0.2);
  EXPECT_FALSE(knob->IsDirty());
  knob->SetValueFromUserInput(0.4);
  EXPECT_TRUE(knob->IsDirty());
  EXPECT_TRUE(knob->RepaintAgainPending());
  EXPECT_EQ(LastPerformed(), 0.4);
}

// The worst moment for a drawing pass on the UI thread to clean a control is
// right after the dirty mark of a value pushed by the audio thread. This knob
// cleans itself at exactly that point, as such a pass would.
class CleanedAfterDirtyMark : public IKnobMultiControl
{
public:
  using IKnobMultiControl::IKnobMultiControl;
  void SetDirty(bool push) override
  {
    IKnobMultiControl::SetDirty(push);
    SetClean();
  }
};

TEST(ControlThreads, CleanRightAfterTheDirtyMarkStillLeavesAPushedValueDirty)
{
  auto strip = MakeStrip(2, 2, 7);
  RecordingPlug plug(1);
  CleanedAfterDirtyMark knob(&plug, 0, 0, 0, IBitmap(strip.get(), 2, 14, 7));
  knob.SetValueFromPlug(0.0);  // the first value: the default
  knob.SetClean();
  ASSERT_FALSE(knob.IsDirty());

  knob.SetValueFromPlug(0.5);
  EXPECT_TRUE(knob.IsDirty()) << "the pass painted the old frame: the new one must still be painted";
}

// The audio thread pushes values while the UI thread paints and cleans: when
// the pushing stops, the control is either still dirty or its last painted
// frame shows the last value. A lost dirty mark would leave a stale frame.
TEST(ControlThreads, DirtyMarkFromTheAudioThreadIsNeverLost)
{
  auto strip = MakeStrip(2, 1, 101);
  RecordingPlug plug(1);
  TestGraphics graphics(&plug, 2, 1);
  auto* knob = new IKnobMultiControl(&plug, 0, 0, 0, IBitmap(strip.get(), 2, 101, 101));
  graphics.AttachControl(knob);
  graphics.PrepDraw();

  for (int round = 0; round < 200; ++round)
  {
    std::atomic<bool> done{false};
    std::thread audio([&] {
      for (int i = 1; i <= 50; ++i) graphics.SetParameterFromPlug(0, (round * 50 + i) % 101 / 100.0, true);
      done = true;
    });
    IRECT all(0, 0, 2, 1);
    while (!done) graphics.Draw(&all);
    audio.join();
    IRECT dirty;
    if (!graphics.IsDirty(&dirty))
    {
      const uint32_t shown = graphics.GetBackBuffer()->GetPixel(0, 0) & 0xff;
      ASSERT_EQ(int(shown), FilmstripFrameForValue(knob->GetValue(), 101)) << "round " << round;
    }
    while (graphics.IsDirty(&dirty)) graphics.Draw(&all);
  }
}

}  // namespace
