#include "plugin/VARNOK/VARNOKLV2.h"

#include <new>

#include "plugin/VARNOK/VARNOK.h"

namespace {

const char* const kFrequencyLabels[] = {"60 Hz", "80 Hz", "100 Hz", "120 Hz", "140 Hz", "160 Hz", "180 Hz"};
const char* const kOversamplingLabels[] = {"1x", "16x"};

LV2ParamExtras MakeExtras(int paramIdx)
{
  LV2ParamExtras x;
  switch (paramIdx)
  {
    case VARNOK::kFrequency:
      x.stepLabels = kFrequencyLabels;
      x.nStepLabels = 7;
      break;
    case VARNOK::kOutput: x.unit = "units:db"; break;
    case VARNOK::kOversampling:
      x.stepLabels = kOversamplingLabels;
      x.nStepLabels = 2;
      break;
    case VARNOK::kBypass:
      x.toggled = true;
      x.enabledDesignation = true;
      break;
    default: break;
  }
  return x;
}

const LV2ParamExtras kExtras[VARNOK::kNumParams] = {
    MakeExtras(0), MakeExtras(1), MakeExtras(2), MakeExtras(3), MakeExtras(4)};

LV2PluginDescription MakeDescription()
{
  LV2PluginDescription d;
  d.uri = kVARNOKLV2URI;
  d.pluginClass = "lv2:DistortionPlugin";
  d.binary = "VARNOK.so";
  d.pluginFile = "VARNOK.ttl";
  d.presetFile = "presets.ttl";
  d.makerURI = kVARNOKURL;
  d.license = "https://spdx.org/licenses/GPL-3.0-or-later";
  d.extras = kExtras;
  d.uiURI = kVARNOKLV2UIURI;
  d.uiClass = "ui:X11UI";
  d.uiBinary = "VARNOK_ui.so";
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
  RecursiveMutex::Lock lock(VARNOKConstructionMutex());
  VARNOK* plug = new (std::nothrow) VARNOK(IEffectInstanceInfo());
  if (plug && !plug->IsReady())
  {
    delete plug;  // the host's instance handle owns LV2 objects outright
    return nullptr;
  }
  return plug;
}
