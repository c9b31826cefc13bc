// The LV2 module's entry point (see VARNOK_lv2.map): the descriptor of the
// one VARNOK class.
#include "framework/lv2/LV2PluginDescriptor.h"
#include "plugin/VARNOK/VARNOKLV2.h"

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
  return index == 0 ? LV2PluginDescriptor::Describe(kVARNOKLV2URI, MakeVARNOKLV2) : nullptr;
}
