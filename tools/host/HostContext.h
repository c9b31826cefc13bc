// What the host offers the plug-in: the host-application object (name,
// message and attribute-list factory) and a component handler that accepts
// the plug-in's edits and restart requests.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Steinberg {
class FUnknown;
}

namespace vst3host {

// The host-application object lives for the whole process: its reference
// counting is a no-op (the SDK class is made to be owned by the host), and a
// module's factory may keep a pointer to it until the module is unloaded.
Steinberg::FUnknown* SharedHostContext();
// A new object with one reference for the caller.
Steinberg::Vst::IComponentHandler* NewComponentHandler();

}  // namespace vst3host
