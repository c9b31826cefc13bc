// The editor's platform graphics object on Windows: none yet, so the plug-in
// runs without an editor there and hosts show their own parameter controls.
#include "plugin/VARNOK/VARNOKEditor.h"

IGraphics* MakeGraphics(IEffectBase* /*pPlug*/, int /*w*/, int /*h*/, int /*fps*/)
{
  return nullptr;
}
