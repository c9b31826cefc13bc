/*
 * Connects the host's view calls to the owner's graphics object. attached() finds the host's run
 * loop and opens the editor window in the host's parent; removed(), or the destructor if that
 * window is still open, closes it and then drops the run loop. Reported sizes come from the
 * graphics object in device pixels. A scale change that alters them while the window is open goes
 * through resize() to the host's frame, and the next onSize() completes the request.
 */
#include "framework/vst3/IEffectVST3View.h"

#include <cstring>

#include "framework/graphics/EditorScale.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IHostRunLoop.h"
#include "framework/vst3/IEffectVST3.h"
#include "framework/vst3/ViewPlatform.h"

using namespace Steinberg;

IEffectVST3View::IEffectVST3View(IEffectVST3* owner) : mOwner(owner)
{
  if (mOwner) mOwner->addRef();
}

IEffectVST3View::~IEffectVST3View()
{
  // A host may release the view without calling removed(): the window this
  // view opened must not outlive it. One another view opened since stays.
  IGraphics* graphics = GetGraphics(mOwner);
  if (graphics && mOpenedWindow && graphics->GetWindow() == mOpenedWindow) CloseEditor(graphics);
  ReleaseRunLoop();
  if (mOwner)
  {
    // Must precede release(), which may drop the last reference and destroy the owner.
    mOwner->removeDependentView(this);
    mOwner->release();
  }
}

tresult PLUGIN_API IEffectVST3View::isPlatformTypeSupported(FIDString type)
{
  if (GetGraphics(mOwner) && type && std::strcmp(type, ViewPlatform::kPlatformType) == 0) return kResultTrue;
  return kResultFalse;
}

tresult PLUGIN_API IEffectVST3View::attached(void* parent, FIDString type)
{
  IGraphics* graphics = GetGraphics(mOwner);
  if (!graphics || !type || std::strcmp(type, ViewPlatform::kPlatformType) != 0) return kResultFalse;

  // A run loop still held from an earlier attach is reused, so ReleaseRunLoop() has one reference
  // to give back.
  if (!mRunLoop) mRunLoop = ViewPlatform::FindHostRunLoop(plugFrame);
  graphics->SetHostRunLoop(mRunLoop);
  mOpenedWindow = graphics->OpenWindow(parent);
  if (!mOpenedWindow)
  {
    graphics->SetHostRunLoop(nullptr);
    return kResultFalse;
  }
  mOwner->OnGUIOpen();
  return kResultOk;
}

tresult PLUGIN_API IEffectVST3View::removed()
{
  if (IGraphics* graphics = GetGraphics(mOwner)) CloseEditor(graphics);
  ReleaseRunLoop();
  return CPluginView::removed();
}

void IEffectVST3View::CloseEditor(IGraphics* graphics)
{
  // The owner hears of the closing while the window still exists, and the run loop stays set until
  // CloseWindow() has returned. Callers release the run loop only after this.
  mOwner->OnGUIClose();
  graphics->CloseWindow();
  graphics->SetHostRunLoop(nullptr);
  mOpenedWindow = nullptr;
}

void IEffectVST3View::ReleaseRunLoop()
{
  if (mRunLoop)
  {
    mRunLoop->Release();
    mRunLoop = nullptr;
  }
}

tresult PLUGIN_API IEffectVST3View::getSize(ViewRect* size)
{
  IGraphics* graphics = GetGraphics(mOwner);
  if (!graphics) return kResultFalse;
  if (!size) return kInvalidArgument;
  *size = ViewRect(0, 0, graphics->DeviceWidth(), graphics->DeviceHeight());
  return kResultOk;
}

tresult PLUGIN_API IEffectVST3View::checkSizeConstraint(ViewRect* rect)
{
  IGraphics* graphics = GetGraphics(mOwner);
  if (!graphics || !rect) return kResultFalse;
  // The proposal's top left corner stays: with a 600 by 300 editor, (10, 20, 500, 400) becomes
  // (10, 20, 610, 320).
  rect->right = rect->left + graphics->DeviceWidth();
  rect->bottom = rect->top + graphics->DeviceHeight();
  return kResultTrue;
}

tresult PLUGIN_API IEffectVST3View::setContentScaleFactor(ScaleFactor factor)
{
  IGraphics* graphics = GetGraphics(mOwner);
  if (!graphics || !EditorScale::IsAcceptedScale(factor)) return kResultFalse;
  const int oldWidth = graphics->DeviceWidth(), oldHeight = graphics->DeviceHeight();
  if (!graphics->SetScale(factor)) return kResultFalse;
  // Hosts call this before attaching as well as after: only an open
  // editor has a size the host must change.
  if (graphics->WindowIsOpen() && (graphics->DeviceWidth() != oldWidth || graphics->DeviceHeight() != oldHeight))
    resize(graphics->DeviceWidth(), graphics->DeviceHeight());
  return kResultTrue;
}

tresult PLUGIN_API IEffectVST3View::queryInterface(const TUID iid, void** obj)
{
  QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport)
  return CPluginView::queryInterface(iid, obj);
}

tresult PLUGIN_API IEffectVST3View::onSize(ViewRect* newSize)
{
  if (!newSize) return kResultOk;
  rect = *newSize;
  // Only a size that follows resize() reaches the owner. The flag is cleared afterwards, so
  // IsAwaitingResize() is still true inside OnWindowResize().
  if (mAwaitingResize)
  {
    if (mOwner) mOwner->OnWindowResize();
    mAwaitingResize = false;
  }
  return kResultOk;
}

void IEffectVST3View::resize(int width, int height)
{
  // Without a frame nothing was asked of the host, so a later onSize is
  // not the answer to a request.
  if (!plugFrame) return;
  // Set before the call, since a host may call onSize() from within resizeView().
  mAwaitingResize = true;
  ViewRect r(0, 0, width, height);
  plugFrame->resizeView(this, &r);
}
