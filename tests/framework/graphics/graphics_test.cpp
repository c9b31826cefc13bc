/*
 * Checks how the plug hands parameter values to its graphics object. The fake graphics records
 * each push with its index, value, form and mutex state: attaching sends normalized values under
 * the mutex, while a redraw sends plain ones without it. The last test covers destruction order.
 */
#include <gtest/gtest.h>

#include "tests/framework/FakeAdapter.h"
#include "tests/framework/graphics/FakeGraphics.h"

namespace {
class BaseGraphics : public ::testing::Test
{
protected:
  BaseGraphics() : mPlug(new FakeAdapter(5)) { InitEffectParams(*mPlug); }
  ~BaseGraphics() override { delete mPlug; }

  FakeGraphics* MakeGraphics()
  {
    FakeAdapter* plug = mPlug;
    return new FakeGraphics(plug, [plug] { return plug->MutexHeldElsewhere(); });
  }

  FakeAdapter* mPlug;
};

TEST_F(BaseGraphics, AttachPushesNormalizedValuesUnderTheMutexAndLeavesDrawingForTheWindow)
{
  mPlug->GetParam(2)->Set(15.0);
  FakeGraphics* gfx = MakeGraphics();
  mPlug->AttachGraphics(gfx);
  EXPECT_EQ(mPlug->GetGUI(), gfx);

  const double expected[] = {0.0, 0.0, 0.75, 0.0, 1.0};
  ASSERT_EQ(gfx->mPushes.size(), 5u);
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(gfx->mPushes[i].mIdx, i);
    EXPECT_DOUBLE_EQ(gfx->mPushes[i].mValue, expected[i]);
    EXPECT_TRUE(gfx->mPushes[i].mNormalized);
    EXPECT_TRUE(gfx->mPushes[i].mMutexHeld);
  }
  EXPECT_TRUE(gfx->mPrepDrawAfterPushes.empty()) << "no back buffer before a window opens";

  // Attaching null is ignored: the first graphics object stays in place.
  mPlug->AttachGraphics(nullptr);
  EXPECT_EQ(mPlug->GetGUI(), gfx);
}

TEST_F(BaseGraphics, RedrawPushesPlainValuesWithoutTheMutex)
{
  FakeGraphics* gfx = MakeGraphics();
  mPlug->AttachGraphics(gfx);
  // Drops the five pushes made by attaching, so the count below belongs to the redraw alone.
  gfx->mPushes.clear();
  mPlug->GetParam(1)->Set(4.0);
  mPlug->RedrawParamControls();
  ASSERT_EQ(gfx->mPushes.size(), 5u);
  EXPECT_EQ(gfx->mPushes[1].mValue, 4.0);
  EXPECT_EQ(gfx->mPushes[0].mValue, -16.0);
  for (const auto& push : gfx->mPushes)
  {
    EXPECT_FALSE(push.mNormalized);
    EXPECT_FALSE(push.mMutexHeld);
  }
}

TEST_F(BaseGraphics, RestoringAPresetRedrawsTheControls)
{
  mPlug->MakeDefaultPreset("-", 1);
  FakeGraphics* gfx = MakeGraphics();
  mPlug->AttachGraphics(gfx);
  gfx->mPushes.clear();
  // The preset was made while this parameter stood at -16.0, so restoring it must undo the 20.0
  // and push the old value.
  mPlug->GetParam(0)->Set(20.0);
  ASSERT_TRUE(mPlug->RestorePreset(0));
  ASSERT_EQ(gfx->mPushes.size(), 5u);
  EXPECT_EQ(gfx->mPushes[0].mValue, -16.0);
}

TEST_F(BaseGraphics, TheGraphicsObjectGoesFirstOnDestruction)
{
  int paramsAtDestruction = -1;
  FakeAdapter* plug = mPlug;
  mPlug->AttachGraphics(new FakeGraphics(
      plug, [] { return false; }, [plug, &paramsAtDestruction] { paramsAtDestruction = plug->NParams(); }));
  delete mPlug;
  // Cleared because the fixture's destructor deletes mPlug too; deleting null does nothing. A
  // result of 5 shows that the parameters still existed when the graphics object went, and -1
  // would mean the callback never ran.
  mPlug = nullptr;
  EXPECT_EQ(paramsAtDestruction, 5);
}
}  // namespace
