#include "framework/IGraphics.h"

#include <new>

#include "framework/IEffectBase.h"
#include "framework/IParam.h"
#include "framework/graphics/BitmapStorage.h"
#include "framework/graphics/IControl.h"
#include "framework/raster/RasterBlit.h"
#include "framework/raster/RasterImage.h"

namespace {

constexpr int kDefaultTimerRate = 25;

ERasterBlend RasterBlendFor(const IChannelBlend* pBlend)
{
  if (!pBlend) return ERasterBlend::kOver;
  switch (pBlend->mBlendMethod)
  {
  case IChannelBlend::kBlendCopy: return ERasterBlend::kCopy;
  case IChannelBlend::kBlendAdditive: return ERasterBlend::kAdditive;
  case IChannelBlend::kBlendDodge: return ERasterBlend::kDodge;
  default: return ERasterBlend::kOver;
  }
}

} // namespace

IGraphics::IGraphics(IEffectBase* pPlug, int w, int h, int fps)
  : mPlugin(pPlug), mWidth(w), mHeight(h), mTimerRate(fps > 0 ? fps : kDefaultTimerRate)
{
}

IGraphics::~IGraphics()
{
  mControlList.Empty(); // last to first
  delete mBackBuffer;
}

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized)
{
  if (!normalized)
  {
    IParam* param = mPlugin ? mPlugin->GetParam(paramIdx) : nullptr;
    if (!param) return;
    value = param->GetNormalized(value);
  }
  for (int i = 0, n = mControlList.GetSize(); i < n; ++i)
  {
    IControl* control = mControlList.Get(i);
    if (control->ParamIdx() == paramIdx) control->SetValueFromPlug(value);
  }
}

void IGraphics::PrepDraw()
{
  if (!mBackBuffer) mBackBuffer = RasterImage::Create(mWidth, mHeight);
}

void IGraphics::AttachBackground(int id, const char* name)
{
  IBitmap bitmap = LoadIBitmap(id, name, 1, false);
  IControl* background = new (std::nothrow) IBitmapControl(mPlugin, 0, 0, -1, bitmap, IChannelBlend::kBlendCopy);
  if (background && !mControlList.Insert(0, background)) delete background;
}

int IGraphics::AttachControl(IControl* pControl)
{
  if (!pControl) return -1;
  if (!mControlList.Add(pControl))
  {
    delete pControl;
    return -1;
  }
  return mControlList.GetSize() - 1;
}

IBitmap IGraphics::LoadIBitmap(int id, const char* name, int nStates, bool framesAreHorizontal)
{
  RasterImage* image = s_bitmapCache.Find(id);
  if (!image)
  {
    // Decoded outside the cache's lock.
    image = OSLoadBitmap(id, name);
    if (!image || !s_bitmapCache.Add(image, id)) return IBitmap(nullptr, 0, 0, nStates, framesAreHorizontal);
  }
  return IBitmap(image, image->getWidth(), image->getHeight(), nStates, framesAreHorizontal);
}

bool IGraphics::IsDirty(IRECT* pR)
{
  bool dirty = false;
  for (int i = 0, n = mControlList.GetSize(); i < n; ++i)
  {
    IControl* control = mControlList.Get(i);
    if (control->IsDirty())
    {
      *pR = pR->Union(control->GetRECT());
      dirty = true;
    }
  }
  return dirty;
}

bool IGraphics::Draw(IRECT* pR)
{
  const int n = mControlList.GetSize();
  if (n == 0) return true;
  mClipRect = *pR;
  for (int i = 0; i < n; ++i)
  {
    IControl* control = mControlList.Get(i);
    if (!control->IsHidden() && pR->Intersects(control->GetRECT())) control->Draw(this);
    control->SetClean();
  }
  return DrawScreen(pR);
}

bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend)
{
  const IRECT r = pDest->Intersect(mClipRect);
  if (!mBackBuffer || !pBitmap || !pBitmap->mImage || r.Empty()) return true;
  const int sx = srcX + r.L - pDest->L;
  const int sy = srcY + r.T - pDest->T;
  const float weight = pBlend ? pBlend->mBlendWeight : 1.0f;
  RasterBlit(*pBitmap->mImage, sx, sy, r.W(), r.H(), *mBackBuffer, r.L, r.T, RasterBlendFor(pBlend), weight);
  return true;
}

bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int frame, const IChannelBlend* pBlend)
{
  int srcX = 0, srcY = 0;
  const int n = pBitmap ? pBitmap->mFrameCount : 1;
  if (frame > 1 && n > 1)
  {
    // A frame past the strip's end lies outside the image and draws nothing;
    // bounding the offset keeps the conversion defined.
    const double extent = pBitmap->mHorizontalStrip ? pBitmap->W : pBitmap->H;
    double offset = 0.5 + extent * (frame - 1) / n;
    if (offset > extent) offset = extent;
    (pBitmap->mHorizontalStrip ? srcX : srcY) = int(offset);
  }
  return DrawBitmap(pBitmap, pDest, srcX, srcY, pBlend);
}

void IGraphics::ReleaseMouseCapture()
{
  mCapturedIdx = mLastDragX = mLastDragY = -1;
}

int IGraphics::GetMouseControlIdx(int x, int y)
{
  if (mCapturedIdx >= 0) return mCapturedIdx;
  for (int i = mControlList.GetSize() - 1; i >= 0; --i)
  {
    IControl* control = mControlList.Get(i);
    if (!control->IsHidden() && !control->IsGrayed() && control->IsHit(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  ReleaseMouseCapture();
  const int idx = GetMouseControlIdx(x, y);
  if (idx < 0) return;
  mCapturedIdx = idx;
  mLastDragX = x;
  mLastDragY = y;

  IControl* control = mControlList.Get(idx);
  const int paramIdx = control->ParamIdx();
  if (mPlugin && paramIdx >= 0)
  {
    if (mPlugin->GetAPI() == kAPIVST3 && pMod && pMod->R)
    {
      ReleaseMouseCapture();
      mPlugin->PopupHostContextMenuForParam(paramIdx, x, y);
      return;
    }
    mPlugin->BeginInformHostOfParamChange(paramIdx);
  }
  control->OnMouseDown(x, y, pMod);
}

void IGraphics::OnMouseUp(int x, int y, IMouseMod* pMod)
{
  const int idx = GetMouseControlIdx(x, y);
  ReleaseMouseCapture();
  IControl* control = mControlList.Get(idx);
  if (!control) return;
  control->OnMouseUp(x, y, pMod);
  const int paramIdx = mControlList.Get(idx)->ParamIdx();
  if (mPlugin && paramIdx >= 0) mPlugin->EndInformHostOfParamChange(paramIdx);
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod* pMod)
{
  IControl* control = mCapturedIdx >= 0 ? mControlList.Get(mCapturedIdx) : nullptr;
  if (!control || (x == mLastDragX && y == mLastDragY)) return;
  const int dX = x - mLastDragX, dY = y - mLastDragY;
  mLastDragX = x;
  mLastDragY = y;
  control->OnMouseDrag(x, y, dX, dY, pMod);
}

bool IGraphics::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  ReleaseMouseCapture();
  IControl* control = mControlList.Get(GetMouseControlIdx(x, y));
  if (control) control->OnMouseDblClick(x, y, pMod);
  return false;
}

void IGraphics::OnMouseWheel(int x, int y, IMouseMod* pMod, int d)
{
  IControl* control = mControlList.Get(GetMouseControlIdx(x, y));
  if (control) control->OnMouseWheel(x, y, pMod, d);
}

bool IGraphics::OnKeyDown(int x, int y, int key)
{
  const int idx = GetMouseControlIdx(x, y);
  if (idx > 0) return mControlList.Get(idx)->OnKeyDown(x, y, key);
  return false; // no control, or the background, which never takes keys
}

bool IGraphics::OnMouseOver(int x, int y, IMouseMod* pMod)
{
  (void)x, (void)y, (void)pMod;
  return false;
}
