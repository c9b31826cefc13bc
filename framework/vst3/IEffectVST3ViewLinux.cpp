// The editor view's Linux side: the X11 parent window and the host's run
// loop, which serves the window's timer and X events.
#include <cstring>

#include "framework/graphics/IGraphics.h"
#include "framework/vst3/IEffectVST3.h"
#include "framework/vst3/IEffectVST3View.h"
#include "framework/vst3/RunLoopBridge.h"

using namespace Steinberg;

tresult PLUGIN_API IEffectVST3View::isPlatformTypeSupported(FIDString type)
{
  if (GetGraphics(mOwner) && type && std::strcmp(type, kPlatformType) == 0) return kResultTrue;
  return kResultFalse;
}

tresult PLUGIN_API IEffectVST3View::attached(void* parent, FIDString type)
{
  IGraphics* graphics = GetGraphics(mOwner);
  if (!graphics || !type || std::strcmp(type, kPlatformType) != 0) return kResultFalse;

  // The host's frame offers its run loop; timers and X events go through it.
  if (!mRunLoop && plugFrame)
  {
    void* runLoop = nullptr;
    if (plugFrame->queryInterface(Linux::IRunLoop::iid, &runLoop) == kResultOk)
      mRunLoop = static_cast<Linux::IRunLoop*>(runLoop);
  }
  if (mRunLoop && !mRunLoopBridge) mRunLoopBridge = RunLoopBridge::Make(mRunLoop);
  graphics->SetHostRunLoop(mRunLoopBridge);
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
  mOwner->OnGUIClose();
  graphics->CloseWindow();
  graphics->SetHostRunLoop(nullptr);
  mOpenedWindow = nullptr;
}

void IEffectVST3View::ReleaseRunLoop()
{
  if (mRunLoopBridge)
  {
    mRunLoopBridge->Release();
    mRunLoopBridge = nullptr;
  }
  if (mRunLoop)
  {
    mRunLoop->release();
    mRunLoop = nullptr;
  }
}
