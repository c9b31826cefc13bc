// The LV2 UI module's entry point (see VARNOK_lv2.map): the descriptor of
// the editor, built on a copy of the plug-in object that finds its pictures
// in the bundle the host loaded the UI from.
#include "framework/BundleRegistry.h"
#include "framework/lv2/LV2EditorUI.h"
#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "plugin/VARNOK/VARNOKLV2.h"

namespace {

IEffectLV2* MakeEditorModel(const char* bundlePath)
{
  if (!bundlePath || !RegisterBundle(kVARNOKBundleID, bundlePath)) return nullptr;
  RecursiveMutex::Lock lock(VARNOKConstructionMutex());
  IEffectLV2* plug = MakeVARNOKLV2();
  if (plug && !AttachVARNOKEditor(plug))
  {
    delete plug;
    return nullptr;
  }
  return plug;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
  return index == 0 ? LV2EditorUI::Describe(kVARNOKLV2UIURI, MakeEditorModel) : nullptr;
}
