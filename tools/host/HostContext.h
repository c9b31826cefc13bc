// What the host offers the plug-in: the host-application object (name,
// message and attribute-list factory) and a component handler that accepts
// the plug-in's edits and restart requests.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Steinberg {
class FUnknown;
}

namespace vst3host {

// Each answers a new object with one reference for the caller.
Steinberg::FUnknown* NewHostContext();
Steinberg::Vst::IComponentHandler* NewComponentHandler();

}  // namespace vst3host
