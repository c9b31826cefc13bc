#include "plugin/VARNOK/VARNOKEditor.h"

#include <new>

#include "framework/IEffectBase.h"
#include "framework/IGraphics.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsLinux.h"
#include "framework/vst3/IEffectVST3.h"
#include "plugin/VARNOK/VARNOK.h"

namespace {

enum EPicture
{
  kKnobBoost = 101,
  kKnobOutput = 102,
  kKnobFrequency = 103,
  kSwitchOversampling = 104,
  kSwitchBypass = 105,
  kBackground = 106,
};

enum class EKind
{
  kKnob,
  kSwitch,
};

struct ControlPlacement
{
  EKind kind;
  int x, y;
  int paramIdx;
  int pictureID;
  const char* file;
  int frames;
};

// In the order of the control list (painting order; hit testing runs the
// other way).
constexpr ControlPlacement kControls[] = {
  {EKind::kKnob, 366, 29, VARNOK::kBoost, kKnobBoost, "resources/img/BOOST.png", 31},
  {EKind::kKnob, 48, 29, VARNOK::kFrequency, kKnobFrequency, "resources/img/FREQ.png", 7},
  {EKind::kKnob, 237, 87, VARNOK::kOutput, kKnobOutput, "resources/img/OUT.png", 31},
  {EKind::kSwitch, 0, 201, VARNOK::kOversampling, kSwitchOversampling, "resources/img/OVER.png", 2},
  {EKind::kSwitch, 516, 201, VARNOK::kBypass, kSwitchBypass, "resources/img/BY.png", 2},
};

} // namespace

IGraphics* MakeGraphics(IEffectVST3* pPlug, int w, int h, int fps)
{
  IGraphics* graphics = new (std::nothrow) IGraphicsLinux(pPlug, w, h, fps);
  if (graphics) graphics->SetBundleID(kVARNOKBundleID);
  return graphics;
}

bool BuildVARNOKLayout(IGraphics* pGraphics, IEffectBase* pPlug)
{
  pGraphics->AttachBackground(kBackground, "resources/img/BG.png");
  const IControl* background = pGraphics->GetControl(0);
  if (!background || background->GetRECT().Empty()) return false;

  for (const ControlPlacement& place : kControls)
  {
    const IBitmap bitmap = pGraphics->LoadIBitmap(place.pictureID, place.file, place.frames, false);
    if (!bitmap.mImage) return false;
    IControl* control = nullptr;
    if (place.kind == EKind::kKnob)
      control = new (std::nothrow) IKnobMultiControl(pPlug, place.x, place.y, place.paramIdx, bitmap, kDragVertical, 4.0);
    else
      control = new (std::nothrow) ISwitchControl(pPlug, place.x, place.y, place.paramIdx, bitmap);
    if (pGraphics->AttachControl(control) < 0) return false;
  }
  return true;
}

bool AttachVARNOKEditor(IEffectVST3* pPlug)
{
  IGraphics* graphics = MakeGraphics(pPlug, kVARNOKEditorWidth, kVARNOKEditorHeight, 0);
  if (!graphics) return false;
  if (!BuildVARNOKLayout(graphics, pPlug))
  {
    delete graphics;
    return false;
  }
  pPlug->AttachGraphics(graphics);
  return true;
}
