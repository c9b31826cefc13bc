/*
 * Builds the editor from a constant table: each row ties a control kind and a parameter index to a
 * filmstrip, and one loop turns the rows into controls. AttachVARNOKEditor makes the graphics
 * object, has BuildVARNOKLayout fill it, and passes it to the plug-in only once that succeeds.
 */
#include "plugin/VARNOK/VARNOKEditor.h"

#include <new>

#include "framework/IEffectBase.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "plugin/VARNOK/VARNOKLayout.h"

namespace {

enum class EKind
{
  kKnob,
  kSwitch,
};

struct ControlPlacement
{
  EKind kind;
  // A VARNOK::EParams value, so kOutput gives 2.
  int paramIdx;
  VARNOKLayout::Strip strip;
};

// In the order of the control list (painting order; hit testing runs the
// other way).
constexpr ControlPlacement kControls[] = {
    {EKind::kKnob, VARNOK::kBoost, VARNOKLayout::kBoostKnob},
    {EKind::kKnob, VARNOK::kFrequency, VARNOKLayout::kFrequencyKnob},
    {EKind::kKnob, VARNOK::kOutput, VARNOKLayout::kOutputKnob},
    {EKind::kSwitch, VARNOK::kOversampling, VARNOKLayout::kOversamplingSwitch},
    {EKind::kSwitch, VARNOK::kBypass, VARNOKLayout::kBypassSwitch},
};

}  // namespace

bool BuildVARNOKLayout(IGraphics* pGraphics, IEffectBase* pPlug)
{
  pGraphics->AttachBackground(VARNOKLayout::kBackground.pictureID, VARNOKLayout::kBackground.file);
  const IControl* background = pGraphics->GetControl(0);
  // Control 0 is the background because it is attached first; an empty rectangle means it has no
  // usable size.
  if (!background || background->GetRECT().Empty()) return false;

  for (const ControlPlacement& place : kControls)
  {
    const VARNOKLayout::Strip& strip = place.strip;
    const IBitmap bitmap = pGraphics->LoadIBitmap(strip.pictureID, strip.file, strip.frames, false);
    if (!bitmap.mImage) return false;
    IControl* control = nullptr;
    if (place.kind == EKind::kKnob)
      control =
          new (std::nothrow) IKnobMultiControl(pPlug, strip.x, strip.y, place.paramIdx, bitmap, kDragVertical, 4.0);
    else
      control = new (std::nothrow) ISwitchControl(pPlug, strip.x, strip.y, place.paramIdx, bitmap);
    // A negative result ends the build partway; controls attached so far stay in pGraphics, which
    // the caller must then discard.
    if (pGraphics->AttachControl(control) < 0) return false;
  }
  return true;
}

bool AttachVARNOKEditor(IEffectBase* pPlug)
{
  IGraphics* graphics = MakeGraphics(pPlug, VARNOKLayout::kWidth, VARNOKLayout::kHeight, 0);
  if (!graphics) return false;
  if (!BuildVARNOKLayout(graphics, pPlug))
  {
    // AttachGraphics has not run yet, so the partly filled object is still this function's to
    // delete.
    delete graphics;
    return false;
  }
  pPlug->AttachGraphics(graphics);
  return true;
}
