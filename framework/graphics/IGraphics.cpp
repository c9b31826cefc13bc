/*
 * Holds an editor's controls and its back buffer, and passes painting, mouse, key and parameter
 * traffic between plug-in, window and controls. IsDirty collects the area to repaint; Draw
 * repaints the controls touching it in list order and hands the result to DrawScreen. Controls
 * paint through DrawBitmap, which blits directly at scale 1 and otherwise resamples through areas
 * kept per source rectangle. List order also decides hits: the last control is on top. A press
 * captures its control until release, and brackets the parameter change for the host. Pictures are
 * owned by the process-wide cache, and the records here only point to them.
 */
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "framework/IEffectBase.h"
#include "framework/IParam.h"
#include "framework/graphics/BitmapStorage.h"
#include "framework/graphics/EditorScale.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/LoadImgFromResource.h"
#include "framework/raster/RasterBlit.h"
#include "framework/raster/RasterImage.h"
#include "framework/raster/RasterScaledArea.h"

namespace {

constexpr int kDefaultTimerRate = 25;

ERasterBlend RasterBlendFor(const IChannelBlend* pBlend)
{
  // No blend means over; the drawing methods pair it with full weight.
  if (!pBlend) return ERasterBlend::kOver;
  switch (pBlend->mBlendMethod)
  {
    case IChannelBlend::kBlendCopy: return ERasterBlend::kCopy;
    case IChannelBlend::kBlendAdditive: return ERasterBlend::kAdditive;
    case IChannelBlend::kBlendDodge: return ERasterBlend::kDodge;
    default: return ERasterBlend::kOver;
  }
}

}  // namespace

IGraphics::IGraphics(IEffectBase* pPlug, int w, int h, int fps)
  : mPlugin(pPlug),
    mWidth(w),
    mHeight(h),
    mTimerRate(fps > 0 ? fps : kDefaultTimerRate)
{}

// The decoded pictures are left alone, because other editors may be drawing from the same cached
// images.
IGraphics::~IGraphics()
{
  mControlList.Empty();  // last to first
  delete mBackBuffer;
}

IGraphics* GetGraphics(const IEffectBase* pPlug)
{
  return pPlug ? dynamic_cast<IGraphics*>(pPlug->GetGUI()) : nullptr;
}

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized)
{
  if (!normalized)
  {
    IParam* param = mPlugin ? mPlugin->GetParam(paramIdx) : nullptr;
    if (!param) return;
    value = param->GetNormalized(value);
  }
  // No early exit: several controls may show the same parameter, and each must follow it.
  for (int i = 0, n = mControlList.GetSize(); i < n; ++i)
  {
    IControl* control = mControlList.Get(i);
    if (control->ParamIdx() == paramIdx) control->SetValueFromPlug(value);
  }
}

void IGraphics::PrepDraw()
{
  // Created on the first drawing pass. If that fails the pointer stays null, the drawing methods
  // skip their blits, and the next pass tries again.
  if (!mBackBuffer) mBackBuffer = RasterImage::Create(DeviceWidth(), DeviceHeight());
}

void IGraphics::ReleaseBackBuffer()
{
  delete mBackBuffer;
  // The null makes the next PrepDraw build a buffer of the then current size.
  mBackBuffer = nullptr;
}

int IGraphics::DeviceWidth() const
{
  return EditorScale::ScaledLength(mWidth, mScale);
}

int IGraphics::DeviceHeight() const
{
  return EditorScale::ScaledLength(mHeight, mScale);
}

bool IGraphics::SetScale(double scale)
{
  if (!EditorScale::IsAcceptedScale(scale)) return false;
  if (scale == mScale) return true;
  if (mBackBuffer)
  {
    // The new buffer is made before the old one or mScale is touched, so a failed allocation
    // leaves the editor working at its old scale. Without a buffer there is nothing to resize;
    // PrepDraw later uses the new scale.
    RasterImage* resized =
        RasterImage::Create(EditorScale::ScaledLength(mWidth, scale), EditorScale::ScaledLength(mHeight, scale));
    if (!resized) return false;
    delete mBackBuffer;
    mBackBuffer = resized;
  }
  mScale = scale;
  // ScaledArea looks entries up by source rectangle and does not compare the scale, so one left
  // over would be found and drawn at the wrong size.
  mScaledAreas.Empty();  // prepared for the old scale
  // Must be settled before PrepareScaledAreas, whose choice of source picture depends on it.
  mHighResolution = mScale > 1.0 && LoadHighResolutionPictures();
  // Made now, so that painting at this scale allocates nothing.
  if (mScale != 1.0) PrepareScaledAreas();
  OnScaleChanged();
  return true;
}

void IGraphics::RememberPicture(int id, const char* name, RasterImage* image)
{
  // Records are matched by image pointer, so loading a picture again adds nothing.
  for (int i = 0; i < mPictures.GetSize(); ++i)
    if (mPictures.Get(i)->mImage == image) return;
  Picture* picture = new (std::nothrow) Picture{id, StringBuf(), image, nullptr};
  // Without a record the picture is drawn from its scale-1 image.
  if (!picture || !picture->mName.Set(name) || !mPictures.Add(picture))
  {
    // Only the record goes; the image stays in the cache.
    delete picture;
    return;
  }
  // The whole set is judged again: a single new picture without a twice-size drawing turns them
  // off for all, so that one editor does not mix both sets.
  if (mScale > 1.0) mHighResolution = LoadHighResolutionPictures();
}

// Fills in missing twice-size images and tells whether every recorded picture has one. Pictures
// already served are skipped, and those that failed are tried again on each call. A miss does not
// stop the loop, so the rest still get loaded.
bool IGraphics::LoadHighResolutionPictures()
{
  bool all = mPictures.GetSize() > 0;
  for (int i = 0; i < mPictures.GetSize(); ++i)
  {
    Picture* picture = mPictures.Get(i);
    if (!picture->mImage2x)
    {
      const int w = picture->mImage->getWidth() * 2, h = picture->mImage->getHeight() * 2;
      // Another editor may have decoded it already.
      RasterImage* image = s_bitmapCache.Find(picture->mID, 2);
      if (!image)
      {
        // Decoded outside the cache's lock, like the scale-1 set.
        StringBuf name;
        if (HighResolutionName(picture->mName.Get(), &name)) image = OSLoadBitmap(picture->mID, name.Get());
        // A drawing of another size would put every control out of place.
        if (image && (image->getWidth() != w || image->getHeight() != h))
        {
          delete image;
          image = nullptr;
        }
        // Add deletes an image it cannot keep, so the pointer must be dropped here.
        if (image && !s_bitmapCache.Add(image, picture->mID, 2)) image = nullptr;
      }
      // Checked again because an image found in the cache did not pass the size test above.
      if (image && image->getWidth() == w && image->getHeight() == h) picture->mImage2x = image;
    }
    all = all && picture->mImage2x;
  }
  return all;
}

RasterImage* IGraphics::HighResolutionOf(const RasterImage* image) const
{
  for (int i = 0; i < mPictures.GetSize(); ++i)
    if (mPictures.Get(i)->mImage == image) return mPictures.Get(i)->mImage2x;
  return nullptr;
}

// Returns the kept area for this source rectangle or makes and keeps a new one. The list owns the
// result, so callers must not delete it; null means that creating or storing it failed.
RasterScaledArea* IGraphics::ScaledArea(const RasterImage& source, int x, int y, int w, int h, double scale)
{
  for (int i = 0; i < mScaledAreas.GetSize(); ++i)
    if (mScaledAreas.Get(i)->Shows(&source, x, y, w, h)) return mScaledAreas.Get(i);
  RasterScaledArea* area = RasterScaledArea::Create(source, x, y, w, h, scale);
  if (area && !mScaledAreas.Add(area))
  {
    delete area;
    return nullptr;
  }
  return area;
}

// Goes in at index 0, so it is painted first and hit last. Controls attached earlier move up by
// one, which makes the indices AttachControl returned for them stale.
void IGraphics::AttachBackground(int id, const char* name)
{
  IBitmap bitmap = LoadIBitmap(id, name, 1, false);
  IControl* background = new (std::nothrow) IBitmapControl(mPlugin, 0, 0, -1, bitmap, IChannelBlend::kBlendCopy);
  if (background && !mControlList.Insert(0, background)) delete background;
}

// Takes ownership in every case: after -1 for a full list the control is already deleted and must
// not be used.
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
    // On failure the cache has deleted the image; the caller gets a bitmap without one, which
    // DrawBitmap skips.
    if (!image || !s_bitmapCache.Add(image, id)) return IBitmap(nullptr, 0, 0, nStates, framesAreHorizontal);
  }
  RememberPicture(id, name, image);
  return IBitmap(image, image->getWidth(), image->getHeight(), nStates, framesAreHorizontal);
}

// Adds to whatever *pR already holds, so the caller sets its starting value. Hidden controls count
// too: hiding one marks it dirty, and its area must be repainted to uncover what lies beneath.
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
  PrepDraw();
  // DrawBitmap cuts to this area, so it has to be set before any control draws.
  mClipRect = *pR;
  for (int i = 0; i < n; ++i)
  {
    IControl* control = mControlList.Get(i);
    // Overlap decides, not the dirty flag: controls lower in the list repaint the area, so clean
    // ones above them must be drawn again.
    if (!control->IsHidden() && pR->Intersects(control->GetRECT())) control->Draw(this);
    // Hidden controls are cleaned as well, or IsDirty would report them on every call.
    control->SetClean();
  }
  return DrawScreen(pR);
}

bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend)
{
  if (mScale != 1.0)
  {
    if (mBackBuffer && pBitmap && pBitmap->mImage) DrawBitmapScaled(*pBitmap, *pDest, srcX, srcY, pBlend);
    return true;
  }
  const IRECT r = pDest->Intersect(mClipRect);
  if (!mBackBuffer || !pBitmap || !pBitmap->mImage || r.Empty()) return true;
  // The source moves by as much as clipping cut off: a destination at 10 clipped to 15 with srcX
  // 40 reads from 45.
  const int sx = srcX + r.L - pDest->L;
  const int sy = srcY + r.T - pDest->T;
  const float weight = pBlend ? pBlend->mBlendWeight : 1.0f;
  RasterBlit(*pBitmap->mImage, sx, sy, r.W(), r.H(), *mBackBuffer, r.L, r.T, RasterBlendFor(pBlend), weight);
  return true;
}

// Finds which picture to read, which part of it, and where that part lands in editor pixels. False
// when the source area misses the picture. Drawing and PrepareScaledAreas both use it, so they ask
// for identical areas.
bool IGraphics::ScaledSourceFor(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, ScaledSource* out) const
{
  // The part of the picture the 1:1 blit would show, in editor pixels: the
  // source area cut to the picture, and where it lands.
  const int64_t sx0 = std::max<int64_t>(srcX, 0), sy0 = std::max<int64_t>(srcY, 0);
  const int64_t sx1 = std::min<int64_t>(int64_t(srcX) + dest.W(), bitmap.mImage->getWidth());
  const int64_t sy1 = std::min<int64_t>(int64_t(srcY) + dest.H(), bitmap.mImage->getHeight());
  if (sx1 <= sx0 || sy1 <= sy0) return false;
  // With srcX = -3, a destination 10 wide and a picture 20 wide, columns 0 to 7 are read and land
  // 3 pixels right of dest.L.
  out->shown =
      IRECT(int(dest.L + sx0 - srcX), int(dest.T + sy0 - srcY), int(dest.L + sx1 - srcX), int(dest.T + sy1 - srcY));
  out->image = bitmap.mImage;
  out->factor = 1;
  if (mHighResolution)
  {
    if (const RasterImage* image2x = HighResolutionOf(bitmap.mImage))
    {
      out->image = image2x;
      out->factor = 2;
    }
  }
  // Only the source rectangle is doubled for the larger drawing; `shown` stays in editor pixels.
  out->x = int(out->factor * sx0);
  out->y = int(out->factor * sy0);
  out->w = int(out->factor * (sx1 - sx0));
  out->h = int(out->factor * (sy1 - sy0));
  return true;
}

bool IGraphics::DrawBitmapScaled(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY,
                                 const IChannelBlend* pBlend)
{
  ScaledSource source;
  if (!ScaledSourceFor(bitmap, dest, srcX, srcY, &source)) return false;
  const IRECT clip = source.shown.Intersect(mClipRect);
  if (clip.W() <= 0 || clip.H() <= 0) return false;
  const IRECT device = EditorScale::ToDevice(clip, mScale);
  const ERasterBlend mode = RasterBlendFor(pBlend);
  const float weight = pBlend ? pBlend->mBlendWeight : 1.0f;
  // The factor is 1 or 2 and scale 1 never gets here, so this matches only the larger drawing.
  // With shown.L = 10 and a clip from 12, device.L is 24 and reading starts 24 - 20 = 4 pixels in.
  if (mScale == source.factor)
  {
    // The twice-size drawing at scale 2: pixel for pixel.
    return RasterBlit(*source.image,
                      source.x + device.L - source.factor * source.shown.L,
                      source.y + device.T - source.factor * source.shown.T,
                      device.W(),
                      device.H(),
                      *mBackBuffer,
                      device.L,
                      device.T,
                      mode,
                      weight);
  }
  // The remaining ratio: at scale 1.5 the twice-size drawing is reduced by 0.75.
  RasterScaledArea* area = ScaledArea(*source.image, source.x, source.y, source.w, source.h, mScale / source.factor);
  if (!area) return false;
  // The origin is that of the whole shown part, unrounded, so it stays the same whichever portion
  // is being repainted; the device rectangle alone limits what is written.
  return RasterBlitScaled(*area,
                          source.shown.L * mScale,
                          source.shown.T * mScale,
                          *mBackBuffer,
                          device.L,
                          device.T,
                          device.R,
                          device.B,
                          mode,
                          weight);
}

void IGraphics::PrepareScaledAreas()
{
  for (int i = 0, n = mControlList.GetSize(); i < n; ++i)
  {
    IControl* control = mControlList.Get(i);
    const IBitmap* bitmap = nullptr;
    if (auto* knob = dynamic_cast<IKnobMultiControl*>(control))
      bitmap = &knob->GetBitmap();
    else if (auto* picture = dynamic_cast<IBitmapControl*>(control))
      bitmap = &picture->GetBitmap();
    // Other control types are passed over; their areas are made when they first draw.
    if (!bitmap || !bitmap->mImage) continue;
    // Every frame the control can show, as its drawing will ask for it.
    for (int frame = 1; frame <= bitmap->mFrameCount; ++frame)
    {
      int srcX = 0, srcY = 0;
      FrameOrigin(*bitmap, frame, &srcX, &srcY);
      ScaledSource source;
      if (ScaledSourceFor(*bitmap, control->GetRECT(), srcX, srcY, &source) && mScale != source.factor)
        ScaledArea(*source.image, source.x, source.y, source.w, source.h, mScale / source.factor);
    }
  }
}

void IGraphics::FrameOrigin(const IBitmap& bitmap, int frame, int* srcX, int* srcY)
{
  *srcX = *srcY = 0;
  if (frame > 1 && bitmap.mFrameCount > 1)
  {
    // A frame past the strip's end lies outside the image and draws nothing;
    // bounding the offset keeps the conversion defined.
    const double extent = bitmap.mHorizontalStrip ? bitmap.W : bitmap.H;
    // The half rounds to the nearest pixel: frame 2 of 3 on a strip 300 high gives 100.5, cut to
    // 100.
    double offset = 0.5 + extent * (frame - 1) / bitmap.mFrameCount;
    if (offset > extent) offset = extent;
    *(bitmap.mHorizontalStrip ? srcX : srcY) = int(offset);
  }
}

bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int frame, const IChannelBlend* pBlend)
{
  int srcX = 0, srcY = 0;
  if (pBitmap) FrameOrigin(*pBitmap, frame, &srcX, &srcY);
  return DrawBitmap(pBitmap, pDest, srcX, srcY, pBlend);
}

void IGraphics::ReleaseMouseCapture()
{
  mCapturedIdx = mLastDragX = mLastDragY = -1;
}

int IGraphics::GetMouseControlIdx(int x, int y)
{
  // While a control is captured the position is ignored, so a drag may leave its rectangle.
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
  // An old capture would otherwise answer the hit test below.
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
      // The host's menu takes over this press: it is not captured, opens no parameter change and
      // never reaches the control.
      ReleaseMouseCapture();
      mPlugin->PopupHostContextMenuForParam(paramIdx, x, y);
      return;
    }
    // Comes before the control's handler, which may already send a new value.
    mPlugin->BeginInformHostOfParamChange(paramIdx);
  }
  control->OnMouseDown(x, y, pMod);
}

void IGraphics::OnMouseUp(int x, int y, IMouseMod* pMod)
{
  // Looked up before the capture is dropped, so the pressed control gets the release even when the
  // pointer has left it.
  const int idx = GetMouseControlIdx(x, y);
  ReleaseMouseCapture();
  IControl* control = mControlList.Get(idx);
  if (!control) return;
  control->OnMouseUp(x, y, pMod);
  const int paramIdx = mControlList.Get(idx)->ParamIdx();
  // Ends the change after the control's handler, so a value sent on release still falls inside it.
  if (mPlugin && paramIdx >= 0) mPlugin->EndInformHostOfParamChange(paramIdx);
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod* pMod)
{
  IControl* control = mCapturedIdx >= 0 ? mControlList.Get(mCapturedIdx) : nullptr;
  // Only a captured control is dragged, and events without movement are dropped.
  if (!control || (x == mLastDragX && y == mLastDragY)) return;
  const int dX = x - mLastDragX, dY = y - mLastDragY;
  mLastDragX = x;
  mLastDragY = y;
  control->OnMouseDrag(x, y, dX, dY, pMod);
}

bool IGraphics::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  // No new capture follows, so moving the mouse after a double click drags nothing.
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

// Keys go to the control under the pointer, or to the captured one during a drag.
bool IGraphics::OnKeyDown(int x, int y, int key)
{
  const int idx = GetMouseControlIdx(x, y);
  if (idx > 0) return mControlList.Get(idx)->OnKeyDown(x, y, key);
  return false;  // no control, or the background, which never takes keys
}

bool IGraphics::OnMouseOver(int x, int y, IMouseMod* pMod)
{
  (void)x, (void)y, (void)pMod;
  return false;
}
