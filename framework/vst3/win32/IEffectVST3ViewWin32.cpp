// The editor view's Windows side: no platform window yet, so the view
// supports no platform type and a host shows its own parameter controls.
#include "framework/graphics/IGraphics.h"
#include "framework/vst3/IEffectVST3.h"
#include "framework/vst3/IEffectVST3View.h"

using namespace Steinberg;

tresult PLUGIN_API IEffectVST3View::isPlatformTypeSupported(FIDString /*type*/)
{
  return kResultFalse;
}

tresult PLUGIN_API IEffectVST3View::attached(void* /*parent*/, FIDString /*type*/)
{
  return kResultFalse;
}

tresult PLUGIN_API IEffectVST3View::removed()
{
  return CPluginView::removed();
}

void IEffectVST3View::CloseEditor(IGraphics* graphics)
{
  mOwner->OnGUIClose();
  graphics->CloseWindow();
  mOpenedWindow = nullptr;
}

void IEffectVST3View::ReleaseRunLoop() {}
