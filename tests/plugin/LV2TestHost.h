// The LV2 test host (tests/framework/lv2/LV2TestHost.h) on VARNOK's module
// descriptor.
#pragma once

#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKLV2.h"
#include "tests/framework/lv2/LV2TestHost.h"

namespace lv2test {

inline const LV2_Descriptor* VARNOKDescriptor()
{
  return LV2PluginDescriptor::Describe(kVARNOKLV2URI, MakeVARNOKLV2);
}

using Host = BasicHost<VARNOK, VARNOKDescriptor>;

}  // namespace lv2test
