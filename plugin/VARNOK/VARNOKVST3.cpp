/*
 * Builds the VST 3 object under one lock: construct it, drop it if not ready, then attach the
 * editor.
 */
#include "plugin/VARNOK/VARNOKVST3.h"

#include <new>

#include "plugin/VARNOK/VARNOKEditor.h"

VARNOK* MakePlug()
{
  RecursiveMutex::Lock lock(VARNOKConstructionMutex());
  VARNOK* plug = new (std::nothrow) VARNOK(IEffectInstanceInfo());
  if (!plug) return nullptr;
  if (!plug->IsReady())
  {
    plug->release();  // the creator's reference ends the object
    return nullptr;
  }
  AttachVARNOKEditor(plug);
  return plug;
}
