/*
 * Supplies the module's CLAP factory with a static descriptor and with new plug-in objects, which
 * get their parameter texts and editor only once they prove ready.
 */
#include "plugin/VARNOK/VARNOKCLAP.h"

#include <new>

#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "plugin/VARNOK/VARNOKParamTexts.h"

const clap_plugin_descriptor_t* VARNOKCLAPDescriptor()
{
  // Low-end reinforcement behind a tape-colour saturation stage.
  static const char* features[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT,
                                   CLAP_PLUGIN_FEATURE_DISTORTION,
                                   CLAP_PLUGIN_FEATURE_EQUALIZER,
                                   CLAP_PLUGIN_FEATURE_STEREO,
                                   nullptr};
  // Static, so the returned pointer and the null-terminated feature list stay valid after the
  // call.
  static const clap_plugin_descriptor_t descriptor = {
      CLAP_VERSION_INIT,
      kVARNOKCLAPID,
      kVARNOKName,
      kVARNOKVendor,
      kVARNOKURL,
      "",
      "",
      kVARNOKVersionString,
      "Low-end reinforcement behind a tape-colour saturation stage",
      features,
  };
  return &descriptor;
}

IEffectCLAP* MakeVARNOKCLAP()
{
  RecursiveMutex::Lock lock(VARNOKConstructionMutex());
  VARNOK* plug = new (std::nothrow) VARNOK(IEffectInstanceInfo());
  if (!plug) return nullptr;
  // A non-null object may still be short of parameters or channels; it is deleted here, with the
  // construction lock still held.
  if (!plug->IsReady())
  {
    delete plug;
    return nullptr;
  }
  plug->SetParamTexts(VARNOKParamTexts());
  AttachVARNOKEditor(plug);
  return plug;
}
