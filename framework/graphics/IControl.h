// Controls: rectangles of the editor that paint themselves from a bitmap and
// turn mouse gestures into a normalized parameter value (0 to 1).
//
// Threads: SetValueFromPlug (and the SetDirty(false) it calls) runs on the
// audio thread, under the plug-in's mutex, when the host automates a
// parameter; everything else runs on the UI thread. The value and the two
// painting flags are therefore atomics, and the flags live in one word so
// that a clean on the UI thread can never swallow a dirty mark made at the
// same moment: a host change always shows on the next timer tick.
#pragma once

#include <atomic>

#include "framework/IEffectStructs.h"

class IEffectBase;
class IGraphics;

enum EDirection
{
  kDragVertical = 0,
  kDragHorizontal = 1,
};

class IControl
{
public:
  IControl(IEffectBase* pPlug, const IRECT& rect, int paramIdx = -1,
           IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendOver);
  // Never frees the bitmap: decoded images belong to the bitmap cache.
  virtual ~IControl() {}

  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // With the right button: PromptUserInput(), otherwise nothing.
  virtual void OnMouseDown(int x, int y, IMouseMod* pMod);
  virtual void OnMouseUp(int x, int y, IMouseMod* pMod) { (void)x, (void)y, (void)pMod; }
  virtual void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod)
  {
    (void)x, (void)y, (void)dX, (void)dY, (void)pMod;
  }
  // Back to the first value the plug-in gave, sent to the plug-in.
  virtual void OnMouseDblClick(int x, int y, IMouseMod* pMod);
  virtual void OnMouseWheel(int x, int y, IMouseMod* pMod, int d) { (void)x, (void)y, (void)pMod, (void)d; }
  virtual bool OnKeyDown(int x, int y, int key)
  {
    (void)x, (void)y, (void)key;
    return false;
  }
  virtual void OnMouseOver(int x, int y, IMouseMod* pMod) { (void)x, (void)y, (void)pMod; }
  virtual void OnMouseOut() {}

  virtual bool Draw(IGraphics* pGraphics) = 0;

  // A value from the plug-in (normalized, taken as it comes). The first one
  // also becomes the double-click default. Audio thread safe.
  virtual void SetValueFromPlug(double value);
  virtual void SetValueFromUserInput(double value);
  virtual void TextFromTextEntry(const char* txt) { (void)txt; }

  virtual void Hide(bool hide);
  virtual void GrayOut(bool gray);
  virtual bool IsHit(int x, int y) { return mHitArea.Contains(x, y); }

  // Clamps the value to its bounds, marks the control dirty and, when asked
  // and bound to a parameter, sends the value to the plug-in.
  virtual void SetDirty(bool pushParamToPlug = true);
  // Clean, unless a repaint-again was pending: then dirty for one more pass.
  virtual void SetClean();
  virtual bool IsDirty() { return (mPaintFlags.load(std::memory_order_acquire) & kDirty) != 0; }
  virtual void OnGUIIdle() {}
  // No control of this editor has auxiliary parameters.
  virtual void SetAuxParamValueFromPlug(int auxParamIdx, double value) { (void)auxParamIdx, (void)value; }

  // Value prompting is disabled on every control, so this opens nothing.
  void PromptUserInput() {}

  int ParamIdx() const { return mParamIndex; }
  const IRECT& GetRECT() const { return mDrawArea; }
  const IRECT& GetTargetRECT() const { return mHitArea; }
  double GetValue() const { return mValue.load(std::memory_order_acquire); }
  void SetValue(double value) { mValue.store(value, std::memory_order_release); }
  double GetResetValue() const { return mResetValue.load(std::memory_order_acquire); }
  bool IsHidden() const { return mHidden; }
  bool IsGrayed() const { return mGrayedOut; }
  bool RepaintAgainPending() const { return (mPaintFlags.load(std::memory_order_acquire) & kRepaintAgain) != 0; }
  const IChannelBlend& GetBlend() const { return mBlendSpec; }
  const IText& GetTextStyle() const { return mTextStyle; }
  IEffectBase* GetPlug() const { return mPlugin; }

protected:
  enum : unsigned
  {
    kDirty = 1u,         // needs painting
    kRepaintAgain = 2u,  // stay dirty for one more drawing pass after the next clean
  };
  void MarkRepaintAgain() { mPaintFlags.fetch_or(kRepaintAgain, std::memory_order_acq_rel); }

  int mEntryMaxChars = 7;
  IText mTextStyle;
  IEffectBase* mPlugin;
  IRECT mDrawArea;
  IRECT mHitArea;
  int mParamIndex;
  std::atomic<double> mValue{0.0};
  // -1: not known until the first value arrives from the plug-in.
  std::atomic<double> mResetValue{-1.0};
  double mMinValue = 0.0, mMaxValue = 1.0;
  // The dirty and repaint-again flags (kDirty, kRepaintAgain); dirty at creation.
  std::atomic<unsigned> mPaintFlags{kDirty};
  bool mHidden = false;
  bool mGrayedOut = false;
  bool mNoPrompt = true;
  IChannelBlend mBlendSpec;
};

// Paints the filmstrip frame its value selects.
class IBitmapControl : public IControl
{
public:
  IBitmapControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendOver);

  bool Draw(IGraphics* pGraphics) override;
  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  IBitmap mBitmap;
};

// Steps through its frames on every click (a two-frame switch toggles).
class ISwitchControl : public IBitmapControl
{
public:
  ISwitchControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap);

  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  // A double click arrives instead of the second press: it steps too.
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override;
};

// Knob behaviour: drags along one axis and the wheel move the value.
class IKnobControl : public IControl
{
public:
  IKnobControl(IEffectBase* pPlug, const IRECT& rect, int paramIdx, EDirection direction = kDragVertical,
               double gearing = 4.0);

  // The full range takes `gearing` times the control's height (or width);
  // shift or control makes it ten times finer.
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;
  // 0.01 per wheel step, 0.001 with shift or control.
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d) override;

  EDirection GetDragAxis() const { return mDragAxis; }
  double GetGearing() const { return mDragGearing; }

protected:
  EDirection mDragAxis;
  double mDragGearing;
};

// A filmstrip knob.
class IKnobMultiControl : public IKnobControl
{
public:
  IKnobMultiControl(IEffectBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                    EDirection direction = kDragVertical, double gearing = 4.0);

  bool Draw(IGraphics* pGraphics) override;
  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  IBitmap mBitmap;
};

// The frame (1..N) that shows a normalized value on an N-frame filmstrip.
int FilmstripFrameForValue(double value, int nFrames);
