#include "framework/graphics/IControl.h"

#include <algorithm>

#include "framework/IEffectBase.h"
#include "framework/graphics/IGraphics.h"

IControl::IControl(IEffectBase* pPlug, const IRECT& rect, int paramIdx, IChannelBlend::EBlendMethod blendMethod)
  : mTextStyle(10, "Monaco"),
    mPlugin(pPlug),
    mDrawArea(rect),
    mHitArea(rect),
    mParamIndex(paramIdx),
    mBlendSpec(blendMethod, 1.0f)
{}

void IControl::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  (void)x, (void)y;
  if (pMod && pMod->R) PromptUserInput();
}

void IControl::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  (void)x, (void)y, (void)pMod;
  const double reset = GetResetValue();
  if (reset >= 0.0)
  {
    SetValue(reset);
    SetDirty(true);
  }
}

void IControl::SetValueFromPlug(double value)
{
  if (GetResetValue() < 0.0)
  {
    mResetValue.store(value, std::memory_order_release);
    SetValue(value);
  }
  if (GetValue() != value)
  {
    SetValue(value);
    // Repaint-again before the dirty mark: a drawing pass on the UI thread
    // may clean the control between the two, and a clean after a lone dirty
    // mark would leave only the repaint-again bit, so the new value would
    // not show. This way the last step always leaves the control dirty.
    MarkRepaintAgain();
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value)
{
  if (GetValue() != value)
  {
    SetValue(value);
    SetDirty(true);
    MarkRepaintAgain();
  }
}

void IControl::Hide(bool hide)
{
  mHidden = hide;
  MarkRepaintAgain();
  SetDirty(false);
}

void IControl::GrayOut(bool gray)
{
  mGrayedOut = gray;
  mBlendSpec.mBlendWeight = gray ? 0.25f : 1.0f;
  SetDirty(false);
}

void IControl::SetDirty(bool pushParamToPlug)
{
  double value = GetValue();
  if (mMinValue > value)
    value = mMinValue;
  else
    value = std::min(mMaxValue, value);
  SetValue(value);
  mPaintFlags.fetch_or(kDirty, std::memory_order_acq_rel);
  if (pushParamToPlug && mPlugin && mParamIndex >= 0) mPlugin->SetParameterFromGUI(mParamIndex, value);
}

void IControl::SetClean()
{
  // dirty = repaint-again, repaint-again = false, as one step: a dirty mark
  // from the audio thread lands either before (and survives as the pending
  // repaint) or after (and stays) but is never lost.
  unsigned flags = mPaintFlags.load(std::memory_order_acquire);
  unsigned cleaned;
  do {
    cleaned = (flags & kRepaintAgain) ? kDirty : 0u;
  } while (!mPaintFlags.compare_exchange_weak(flags, cleaned, std::memory_order_acq_rel, std::memory_order_acquire));
}

int FilmstripFrameForValue(double value, int nFrames)
{
  if (nFrames < 2) return 1;
  // 1 + int(0.5 + value * (N - 1)), bounded to 1..N; out-of-range and NaN
  // values are bounded before the conversion so it is always defined.
  const double position = 0.5 + value * (nFrames - 1);
  if (!(position >= 1.0)) return 1;
  if (position >= double(nFrames - 1)) return nFrames;
  return 1 + int(position);
}

// ---- IBitmapControl ----

IBitmapControl::IBitmapControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                               IChannelBlend::EBlendMethod blendMethod)
  : IControl(pPlug, IRECT(x, y, bitmap), paramIdx, blendMethod),
    mBitmap(bitmap)
{}

bool IBitmapControl::Draw(IGraphics* pGraphics)
{
  const int frame = FilmstripFrameForValue(GetValue(), mBitmap.mFrameCount);
  return pGraphics->DrawBitmap(&mBitmap, &mDrawArea, frame, &mBlendSpec);
}

// ---- ISwitchControl ----

ISwitchControl::ISwitchControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap)
  : IBitmapControl(pPlug, x, y, paramIdx, bitmap, IChannelBlend::kBlendOver)
{}

void ISwitchControl::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  (void)x, (void)y, (void)pMod;
  const double step = mBitmap.mFrameCount > 1 ? 1.0 / (mBitmap.mFrameCount - 1) : 1.0;
  double value = GetValue() + step;
  if (value > 1.001) value = 0.0;
  SetValue(value);
  SetDirty(true);
}

void ISwitchControl::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  OnMouseDown(x, y, pMod);
}

// ---- IKnobControl ----

IKnobControl::IKnobControl(IEffectBase* pPlug, const IRECT& rect, int paramIdx, EDirection direction, double gearing)
  : IControl(pPlug, rect, paramIdx),
    mDragAxis(direction),
    mDragGearing(gearing)
{}

void IKnobControl::OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod)
{
  (void)x, (void)y;
  double gearing = mDragGearing;
  if (pMod && (pMod->C || pMod->S)) gearing *= 10.0;
  // The vertical divisor is minus the height: moving up raises the value.
  const bool vertical = mDragAxis == kDragVertical;
  const int extent = vertical ? mDrawArea.T - mDrawArea.B : mDrawArea.R - mDrawArea.L;
  if (extent == 0) return;  // a control without area has no travel
  double value = GetValue();
  value += double(vertical ? dY : dX) / double(extent) / gearing;
  SetValue(value);
  SetDirty(true);
}

void IKnobControl::OnMouseWheel(int x, int y, IMouseMod* pMod, int d)
{
  (void)x, (void)y;
  const bool fine = pMod && (pMod->C || pMod->S);
  SetValue(GetValue() + d * (fine ? 0.001 : 0.01));
  SetDirty(true);
}

// ---- IKnobMultiControl ----

IKnobMultiControl::IKnobMultiControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                                     EDirection direction, double gearing)
  : IKnobControl(pPlug, IRECT(x, y, bitmap), paramIdx, direction, gearing),
    mBitmap(bitmap)
{}

bool IKnobMultiControl::Draw(IGraphics* pGraphics)
{
  const int frame = FilmstripFrameForValue(GetValue(), mBitmap.mFrameCount);
  return pGraphics->DrawBitmap(&mBitmap, &mDrawArea, frame, &mBlendSpec);
}
