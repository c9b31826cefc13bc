// A graphics object with no window: records what the plug-in base pushes into
// it and whether the base's mutex was held at the time.
#pragma once

#include <functional>
#include <vector>

#include "framework/graphics/IGraphics.h"

class FakeGraphics : public IGraphics
{
public:
  struct Push
  {
    int mIdx;
    double mValue;
    bool mNormalized;
    bool mMutexHeld;
  };

  // mutexHeld tells whether the plug-in's mutex is held; onDestroy runs first
  // thing in the destructor.
  FakeGraphics(IEffectBase* pPlug, std::function<bool()> mutexHeld, std::function<void()> onDestroy = {})
    : IGraphics(pPlug, 32, 16),
      mMutexHeld(std::move(mutexHeld)),
      mOnDestroy(std::move(onDestroy))
  {}
  ~FakeGraphics() override
  {
    if (mOnDestroy) mOnDestroy();
  }

  void SetParameterFromPlug(int paramIdx, double value, bool normalized) override
  {
    mPushes.push_back({paramIdx, value, normalized, mMutexHeld()});
  }
  void PrepDraw() override { mPrepDrawAfterPushes.push_back(static_cast<int>(mPushes.size())); }

  bool DrawScreen(IRECT*) override { return false; }
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  void* GetWindow() override { return nullptr; }
  RasterImage* OSLoadBitmap(int, const char*) override { return nullptr; }

  std::vector<Push> mPushes;
  std::vector<int> mPrepDrawAfterPushes;  // how many pushes preceded each PrepDraw

private:
  std::function<bool()> mMutexHeld;
  std::function<void()> mOnDestroy;
};
