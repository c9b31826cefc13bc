/*
 * Turns a host's C calls into calls on the IEffectLV2 object behind the handle. Describe has to
 * run first, because it stores the URI and the creation function that Instantiate reads.
 * Instantiate makes the object, Cleanup deletes it, and the host reaches Save and Restore through
 * the table that ExtensionData returns.
 */
#include "framework/lv2/LV2PluginDescriptor.h"

#include <lv2/state/state.h>

#include <cstdio>
#include <cstring>

#include "framework/lv2/IEffectLV2.h"

namespace LV2PluginDescriptor {

namespace {

const char* gURI = nullptr;
MakeFn gMake = nullptr;

IEffectLV2* Plug(LV2_Handle h)
{
  // The cast back is valid because Instantiate returned this same pointer type as the handle.
  return static_cast<IEffectLV2*>(h);
}

LV2_Handle Instantiate(const LV2_Descriptor* /*descriptor*/, double rate, const char* /*bundlePath*/,
                       const LV2_Feature* const* features)
{
  IEffectLV2* plug = gMake ? gMake() : nullptr;
  if (!plug)
  {
    std::fprintf(stderr, "%s: the plug-in object could not be made\n", gURI ? gURI : "LV2");
    return nullptr;
  }
  // Stands as the reason when the object refuses without setting one.
  const char* why = "refused";
  if (!plug->Instantiate(rate, StateKey(gURI).c_str(), features, &why))
  {
    std::fprintf(stderr, "%s: not instantiated: %s\n", gURI, why);
    // The host gets null and so has no handle to clean up; the object must go here.
    delete plug;
    return nullptr;
  }
  return plug;
}

void ConnectPort(LV2_Handle h, uint32_t port, void* data)
{
  Plug(h)->ConnectPort(port, data);
}

void Activate(LV2_Handle h)
{
  Plug(h)->Activate();
}

void Run(LV2_Handle h, uint32_t nFrames)
{
  Plug(h)->Run(nFrames);
}

void Deactivate(LV2_Handle h)
{
  Plug(h)->Deactivate();
}

void Cleanup(LV2_Handle h)
{
  delete Plug(h);
}

LV2_State_Status Save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t /*flags*/,
                      const LV2_Feature* const* /*features*/)
{
  return Plug(h)->SaveState(store, handle);
}

LV2_State_Status Restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t /*flags*/, const LV2_Feature* const* /*features*/)
{
  return Plug(h)->RestoreState(retrieve, handle);
}

const void* ExtensionData(const char* uri)
{
  // Static, since the host uses the table after this call has returned.
  static const LV2_State_Interface state = {Save, Restore};
  if (uri && std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
  return nullptr;
}

}  // namespace

const LV2_Descriptor* Describe(const char* uri, MakeFn make)
{
  gURI = uri;
  gMake = make;
  static LV2_Descriptor descriptor = {
      nullptr, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData};
  // Set on each call, because the static initializer runs only once.
  descriptor.URI = uri;
  return &descriptor;
}

std::string StateKey(const char* pluginURI)
{
  return std::string(pluginURI ? pluginURI : "") + "#state";
}

}  // namespace LV2PluginDescriptor
