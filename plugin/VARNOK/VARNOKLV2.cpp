/*
 * Gives the LV2 entry points and the Turtle generator a constant bundle description and a factory
 * for plug-in objects. The description is built on the first call and points at kExtras, which is
 * filled from VARNOKParamTexts during static initialisation.
 */
#include "plugin/VARNOK/VARNOKLV2.h"

#include <new>
#include <string_view>

#include "framework/lv2/LV2UIWindow.h"
#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKDescription.h"
#include "plugin/VARNOK/VARNOKLV2Files.h"
#include "plugin/VARNOK/VARNOKParamTexts.h"

namespace {

// LV2's unit vocabulary names decibels "units:db".
static_assert(std::string_view(VARNOKDescription::kOutputUnit) == "dB");

LV2ParamExtras MakeExtras(int paramIdx)
{
  const ParamTexts& texts = VARNOKParamTexts()[paramIdx];
  LV2ParamExtras x;
  switch (paramIdx)
  {
    case VARNOK::kFrequency:
    case VARNOK::kOversampling:
      // The labels are borrowed, not copied; they live in VARNOKParamTexts' static table.
      x.stepLabels = texts.stepLabels;
      x.nStepLabels = texts.nStepLabels;
      break;
    case VARNOK::kOutput: x.unit = "units:db"; break;
    case VARNOK::kBypass:
      x.toggled = true;
      x.enabledDesignation = true;
      break;
    default: break;
  }
  return x;
}

// Entry i must describe parameter i, so a new parameter needs its own call here.
const LV2ParamExtras kExtras[VARNOK::kNumParams] = {
    MakeExtras(0), MakeExtras(1), MakeExtras(2), MakeExtras(3), MakeExtras(4)};

LV2PluginDescription MakeDescription()
{
  LV2PluginDescription d;
  d.uri = kVARNOKLV2URI;
  d.pluginClass = "lv2:DistortionPlugin";
  d.binary = kVARNOKLV2Binary;
  d.pluginFile = kVARNOKLV2PluginFile;
  d.presetFile = kVARNOKLV2PresetFile;
  d.makerURI = kVARNOKURL;
  d.license = "https://spdx.org/licenses/GPL-3.0-or-later";
  d.extras = kExtras;
  d.uiURI = kVARNOKLV2UIURI;
  d.uiClass = LV2UIWindow::kUIClass;
  d.uiBinary = kVARNOKLV2UIBinary;
  return d;
}

}  // namespace

const LV2PluginDescription& VARNOKLV2Description()
{
  static const LV2PluginDescription d = MakeDescription();
  return d;
}

IEffectLV2* MakeVARNOKLV2()
{
  // MakeEditorModel already holds this mutex when it calls in, so the lock has to be recursive.
  RecursiveMutex::Lock lock(VARNOKConstructionMutex());
  VARNOK* plug = new (std::nothrow) VARNOK(IEffectInstanceInfo());
  // An object that was allocated but reports itself not ready also ends as null, so callers test
  // one thing.
  if (plug && !plug->IsReady())
  {
    delete plug;  // the host's instance handle owns LV2 objects outright
    return nullptr;
  }
  return plug;
}
