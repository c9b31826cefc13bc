#pragma once
// The plug-in format VARNOK is compiled for: the VST 3 adapter by default,
// the LV2 binding when VARNOK_LV2 is 1. One plug-in source serves both; each
// module links the copy compiled for its format.
#if VARNOK_LV2
#include "framework/lv2/IEffectLV2.h"
using VARNOKBinding = IEffectLV2;
// LV2 objects are owned by the host's instance handle: plain delete.
template <class Plug>
void DestroyVARNOK(Plug* plug)
{
  delete plug;
}
#else
#include "framework/vst3/IEffectVST3.h"
using VARNOKBinding = IEffectVST3;
// VST 3 objects are reference counted: the creator's reference ends it.
template <class Plug>
void DestroyVARNOK(Plug* plug)
{
  plug->release();
}
#endif
