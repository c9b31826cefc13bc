#include <gtest/gtest.h>

#include <memory>

#include "tests/framework/graphics/EditorFakes.h"

namespace {

using Calls = std::vector<std::string>;

// A 100 x 80 editor: background, two overlapping controls and a third apart.
class Core : public ::testing::Test
{
protected:
  // Indices run 0 to 3 while the parameters run -1 to 2, so a control's index is one above its
  // parameter: capturing a reads as index 1 but logs "begin 0".
  void SetUp() override
  {
    bg = Add(IRECT(0, 0, 100, 80), -1);
    a = Add(IRECT(10, 10, 40, 40), 0);
    b = Add(IRECT(30, 30, 60, 60), 1);
    c = Add(IRECT(70, 10, 90, 30), 2, true);
  }

  RecordingControl* Add(const IRECT& r, int param, bool takesKeys = false)
  {
    auto* control = new RecordingControl(&plug, r, param, takesKeys);
    graphics.AttachControl(control);
    return control;
  }

  // Declared before graphics, which keeps its address: members are destroyed in reverse order, so
  // the plug outlives the graphics object.
  RecordingPlug plug;
  TestGraphics graphics{&plug, 100, 80};
  IMouseMod left{true, false};
  IMouseMod right{false, true};
  RecordingControl *bg = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(Core, ConstructionDefaults)
{
  EXPECT_EQ(graphics.TimerRate(), 25);
  EXPECT_EQ(TestGraphics(&plug, 1, 1, 40).TimerRate(), 40);
  // A negative rate falls back to the default of 25, while the 40 above is kept.
  EXPECT_EQ(TestGraphics(&plug, 1, 1, -3).TimerRate(), 25);
  EXPECT_TRUE(graphics.GetClipRect().Empty());
  EXPECT_EQ(graphics.GetCapturedIdx(), -1);
  EXPECT_EQ(graphics.GetLastDragX(), 0);
  EXPECT_EQ(graphics.GetLastDragY(), 0);
  EXPECT_EQ(graphics.GetBackBuffer(), nullptr);
  EXPECT_STREQ(graphics.GetGUIAPI(), "");
  EXPECT_FALSE(graphics.WindowIsOpen());
  EXPECT_EQ(graphics.OpenWindow(nullptr, nullptr, 0, 0), nullptr);
}

TEST_F(Core, HitTestPrefersTheLastAttachedVisibleEnabledControl)
{
  struct Case
  {
    int x, y, expected;
  } cases[] = {
      {5, 5, 0},    // bare background
      {10, 10, 1},  // left/top edge is inside
      {39, 39, 2},  // overlap: the later control wins
      {35, 35, 2},
      {40, 20, 0},  // right edge is outside
      {20, 40, 0},  // bottom edge is outside
      {80, 20, 3},
      {100, 10, -1},  // outside the editor
      {-1, -1, -1},
  };
  for (const auto& t : cases) EXPECT_EQ(graphics.GetMouseControlIdx(t.x, t.y), t.expected) << t.x << "," << t.y;

  // Peels the stack at (35, 35) from the top: b is hit first, then a once b is hidden, then the
  // background once a is grayed out.
  b->Hide(true);
  EXPECT_EQ(graphics.GetMouseControlIdx(35, 35), 1) << "hidden controls are not hit";
  a->GrayOut(true);
  EXPECT_EQ(graphics.GetMouseControlIdx(35, 35), 0) << "grayed-out controls are not hit";
}

TEST_F(Core, GestureSendsBeginDragsAndEndToThePlugin)
{
  graphics.OnMouseDown(20, 20, &left);
  EXPECT_EQ(graphics.GetCapturedIdx(), 1);
  graphics.OnMouseDrag(22, 18, &left);
  graphics.OnMouseDrag(22, 18, &left);  // same position: dropped
  graphics.OnMouseDrag(95, 75, &left);  // far outside the control: still captured
  graphics.OnMouseUp(95, 75, &left);

  // Each delta runs from the last accepted position, not from the press: 95 - 22 = 73 and 75 - 18
  // = 57. The repeated drag leaves no entry, and the edit is bracketed by one begin and one end
  // however many drags there are.
  EXPECT_EQ(a->mCalls, (Calls{"down 20,20", "drag 22,18 d2,-2", "drag 95,75 d73,57", "up 95,75"}));
  EXPECT_TRUE(bg->mCalls.empty());
  EXPECT_EQ(plug.mLog, (Calls{"begin 0", "end 0"}));
  EXPECT_EQ(graphics.GetCapturedIdx(), -1);
  // After a release the last drag position is -1, unlike the 0 of a fresh object.
  EXPECT_EQ(graphics.GetLastDragX(), -1);
  EXPECT_EQ(graphics.GetLastDragY(), -1);
}

// The background is captured and dragged like any control, but its parameter is -1, so there is no
// edit to begin or end.
TEST_F(Core, BackgroundGestureSendsNoEdits)
{
  graphics.OnMouseDown(5, 5, &left);
  graphics.OnMouseDrag(6, 6, &left);
  graphics.OnMouseUp(6, 6, &left);
  EXPECT_EQ(bg->mCalls, (Calls{"down 5,5", "drag 6,6 d1,1", "up 6,6"}));
  EXPECT_TRUE(plug.mLog.empty());
}

TEST_F(Core, DragWithoutCaptureDoesNothing)
{
  graphics.OnMouseDrag(20, 20, &left);
  graphics.OnMouseDown(99, 79, &left);  // background captured ...
  graphics.OnMouseUp(99, 79, &left);    // ... and released
  // The pointer is over a, yet a drag never looks for a control under it; once the capture is gone
  // the event reaches nobody.
  graphics.OnMouseDrag(21, 21, &left);
  EXPECT_TRUE(a->mCalls.empty());
  EXPECT_EQ(bg->mCalls, (Calls{"down 99,79", "up 99,79"}));
}

TEST_F(Core, RightPressOnAParameterAsksForTheHostMenu)
{
  graphics.OnMouseDown(80, 20, &right);
  // The menu call carries the parameter number 2, not the control index 3, followed by the pointer
  // position. Nothing is captured, so no release is owed afterwards.
  EXPECT_EQ(plug.mLog, (Calls{"menu 2 80 20"}));
  EXPECT_TRUE(c->mCalls.empty()) << "the control never sees the click";
  EXPECT_EQ(graphics.GetCapturedIdx(), -1);

  // On the background the click is an ordinary press.
  graphics.OnMouseDown(5, 5, &right);
  EXPECT_EQ(bg->mCalls, (Calls{"down 5,5"}));
  EXPECT_EQ(graphics.GetCapturedIdx(), 0);
}

TEST(CoreApi, RightPressOutsideVst3IsAnOrdinaryPress)
{
  RecordingPlug plug(1, kAPIVST2);
  TestGraphics graphics(&plug, 50, 50);
  auto* control = new RecordingControl(&plug, IRECT(0, 0, 50, 50), 0);
  graphics.AttachControl(control);
  IMouseMod right(false, true);
  graphics.OnMouseDown(1, 1, &right);
  // With this plug API the same right press opens an edit and reaches the control; no menu call
  // appears in the log.
  EXPECT_EQ(plug.mLog, (Calls{"begin 0"}));
  EXPECT_EQ(control->mCalls, (Calls{"down 1,1"}));
}

TEST_F(Core, ReleaseWithoutCaptureEndsTheGestureUnderThePointer)
{
  // With no capture the release is hit tested instead: (50, 50) lies in b alone above the
  // background, so parameter 1 gets an end without a begin before it.
  graphics.OnMouseUp(50, 50, &left);
  EXPECT_EQ(b->mCalls, (Calls{"up 50,50"}));
  EXPECT_EQ(plug.mLog, (Calls{"end 1"}));
  graphics.OnMouseUp(200, 200, &left);  // nothing there: dropped
  EXPECT_EQ(plug.mLog.size(), 1u);
}

TEST_F(Core, DoubleClickReleasesCaptureAndSendsNoEdits)
{
  graphics.OnMouseDown(20, 20, &left);
  // The double click goes to the control under the pointer, b, although a holds the capture from
  // the press. It drops that capture and adds nothing to the log, which keeps just the begin of
  // the press.
  EXPECT_FALSE(graphics.OnMouseDblClick(50, 50, &left));
  EXPECT_EQ(b->mCalls, (Calls{"dbl 50,50"}));
  EXPECT_EQ(graphics.GetCapturedIdx(), -1);
  EXPECT_EQ(plug.mLog, (Calls{"begin 0"}));
}

TEST_F(Core, WheelGoesToTheCapturedControlFirst)
{
  graphics.OnMouseWheel(50, 50, &left, -1);
  EXPECT_EQ(b->mCalls, (Calls{"wheel 50,50 -1"}));
  graphics.OnMouseDown(20, 20, &left);
  // The pointer is over b, as in the first turn, but a is captured now and takes the wheel. Wheel
  // turns log no begin or end of their own.
  graphics.OnMouseWheel(50, 50, &left, 3);
  EXPECT_EQ(a->mCalls, (Calls{"down 20,20", "wheel 50,50 3"}));
  graphics.OnMouseWheel(500, 500, &left, 1);  // captured, wherever the pointer is
  EXPECT_EQ(a->mCalls.back(), "wheel 500,500 1");
  EXPECT_EQ(plug.mLog, (Calls{"begin 0"}));
}

TEST_F(Core, KeysGoToControlsButNeverToTheBackground)
{
  EXPECT_FALSE(graphics.OnKeyDown(5, 5, 12));    // background
  EXPECT_FALSE(graphics.OnKeyDown(300, 5, 12));  // nothing
  EXPECT_FALSE(graphics.OnKeyDown(20, 20, 12));  // a control that declines
  EXPECT_TRUE(graphics.OnKeyDown(80, 20, 12));   // a control that takes keys
  EXPECT_TRUE(bg->mCalls.empty());
  // The call is logged because a was offered the key; false from OnKeyDown means that it was not
  // consumed, not that nobody saw it.
  EXPECT_EQ(a->mCalls, (Calls{"key 20,20"}));
  EXPECT_FALSE(graphics.OnMouseOver(20, 20, &left));
}

TEST_F(Core, DirtyUnionCoversEveryDirtyControl)
{
  IRECT r;
  EXPECT_TRUE(graphics.IsDirty(&r)) << "a fresh editor is dirty";
  EXPECT_EQ(r, IRECT(0, 0, 100, 80));
  EXPECT_TRUE(graphics.IsDirty(&(r = IRECT()))) << "polling changes nothing";

  for (auto* ctl : {bg, a, b, c}) ctl->SetClean();
  // Emptied before the poll so that what it holds afterwards comes from this poll alone.
  r = IRECT();
  EXPECT_FALSE(graphics.IsDirty(&r));
  EXPECT_TRUE(r.Empty());

  a->SetDirty(false);
  c->SetDirty(false);
  c->Hide(true);  // hidden controls still count
  r = IRECT();
  EXPECT_TRUE(graphics.IsDirty(&r));
  // One bounding box around a (10, 10, 40, 40) and c (70, 10, 90, 30), including the clean gap
  // between them.
  EXPECT_EQ(r, IRECT(10, 10, 90, 40));

  // A dirty control without area leaves the rectangle alone but still counts.
  for (auto* ctl : {a, c}) ctl->SetClean(), ctl->SetClean();
  // A new control starts dirty, so attaching it is enough to make the poll return true.
  auto* empty = new RecordingControl(&plug, IRECT(), 1);
  graphics.AttachControl(empty);
  r = IRECT();
  EXPECT_TRUE(graphics.IsDirty(&r));
  EXPECT_TRUE(r.Empty());
}

TEST_F(Core, DrawPaintsVisibleIntersectingControlsAndCleansAll)
{
  graphics.PrepDraw();
  b->Hide(true);
  IRECT area(35, 12, 70, 35);  // meets a, b and, by its right edge only, c
  EXPECT_TRUE(graphics.Draw(&area));
  EXPECT_EQ(graphics.GetClipRect(), area);
  EXPECT_EQ(bg->mDraws, 1);
  EXPECT_EQ(a->mDraws, 1);
  EXPECT_EQ(b->mDraws, 0) << "hidden";
  EXPECT_EQ(c->mDraws, 1) << "a touching right edge counts as intersecting";
  EXPECT_EQ(graphics.mPresented, 1);
  EXPECT_EQ(graphics.mPresentedRect, area);

  IRECT r;
  EXPECT_TRUE(graphics.IsDirty(&r)) << "Hide asked for one more pass";
  // The first Draw cleaned the other controls, so the union is exactly b. Hiding makes a control
  // stay dirty through one clean, and the second Draw uses that up even though b is still hidden.
  EXPECT_EQ(r, b->GetRECT());
  graphics.Draw(&area);
  EXPECT_FALSE(graphics.IsDirty(&(r = IRECT())));
}

TEST(CoreEmpty, DrawWithoutControlsPresentsNothing)
{
  RecordingPlug plug;
  TestGraphics graphics(&plug, 10, 10);
  IRECT r(0, 0, 10, 10);
  // Draw still reports success, but it neither presents nor leaves a clip rectangle behind.
  EXPECT_TRUE(graphics.Draw(&r));
  EXPECT_EQ(graphics.mPresented, 0);
  EXPECT_TRUE(graphics.GetClipRect().Empty());
}

TEST_F(Core, ValuesFromThePlugReachEveryBoundControl)
{
  auto* twin = Add(IRECT(0, 60, 10, 70), 1);
  graphics.SetParameterFromPlug(1, 0.75, true);
  EXPECT_EQ(b->GetValue(), 0.75);
  EXPECT_EQ(twin->GetValue(), 0.75);
  EXPECT_EQ(a->GetValue(), 0.0);

  // The plug's own 2.5 would show as 0.25. The expected 0.5 is 5.0 out of 10, which proves that
  // the control follows the argument and not the stored parameter.
  plug.GetParam(0)->Set(2.5);
  graphics.SetParameterFromPlug(0, 5.0, false);  // plain value of a 0..10 parameter
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.5);

  graphics.SetParameterFromPlug(7, 3.0, false);  // no such parameter
  graphics.SetParameterFromPlug(7, 0.3, true);   // no control shows it
  for (auto* ctl : {bg, a, b, c, twin}) EXPECT_NE(ctl->GetValue(), 0.3);
  EXPECT_TRUE(plug.mLog.empty()) << "values from the plug never go back to it";
}

TEST_F(Core, AttachBackgroundGoesToIndexZero)
{
  auto strip = MakeStrip(100, 80, 1);
  // The strip gives up its image on the first call, so a second load through this loader would get
  // null.
  graphics.mLoader = [&](int, const char*) { return strip.release(); };
  graphics.AttachBackground(990001, "img/BG.png");
  ASSERT_EQ(graphics.NControls(), 5);
  auto* background = dynamic_cast<IBitmapControl*>(graphics.GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->ParamIdx(), -1);
  EXPECT_EQ(background->GetBlend().mBlendMethod, IChannelBlend::kBlendCopy);
  EXPECT_EQ(background->GetBlend().mBlendWeight, 1.0f);
  EXPECT_EQ(background->GetRECT(), IRECT(0, 0, 100, 80));
  // Inserting at the front moves the existing controls up by one, c from 3 to 4, so an index taken
  // before this call no longer names the same control.
  EXPECT_EQ(graphics.GetControl(1), bg);
  EXPECT_EQ(graphics.GetControl(4), c);
}

// The back buffer exists only while it is needed: not at attach, made by
// PrepDraw (or the first Draw) once, freed by ReleaseBackBuffer.
TEST(CoreAttach, AttachGraphicsPushesValuesAndTheBackBufferWaitsForDrawing)
{
  RecordingPlug plug(2);
  // On the 0 to 10 range 7.5 becomes 0.75, and attaching sets it as both the current value and the
  // reset value.
  plug.GetParam(1)->Set(7.5);
  auto* graphics = new TestGraphics(&plug, 554, 228);
  auto* control = new RecordingControl(&plug, IRECT(0, 0, 5, 5), 1);
  graphics->AttachControl(control);
  plug.AttachGraphics(graphics);  // the plug now owns it
  EXPECT_EQ(control->GetValue(), 0.75);
  EXPECT_EQ(control->GetResetValue(), 0.75);
  EXPECT_EQ(graphics->GetBackBuffer(), nullptr);
  graphics->PrepDraw();
  ASSERT_NE(graphics->GetBackBuffer(), nullptr);
  EXPECT_EQ(graphics->GetBackBuffer()->getWidth(), 554);
  EXPECT_EQ(graphics->GetBackBuffer()->getHeight(), 228);
  RasterImage* first = graphics->GetBackBuffer();
  graphics->PrepDraw();
  EXPECT_EQ(graphics->GetBackBuffer(), first) << "created once";
  // The pointer in first dangles from here on and must not be read or compared again.
  graphics->ReleaseBackBuffer();
  EXPECT_EQ(graphics->GetBackBuffer(), nullptr);
  IRECT all(0, 0, 554, 228);
  graphics->Draw(&all);
  ASSERT_NE(graphics->GetBackBuffer(), nullptr) << "drawing makes it again";
  EXPECT_EQ(graphics->GetBackBuffer()->getWidth(), 554);
}

}  // namespace
