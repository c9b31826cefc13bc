#pragma once
// The format binding VARNOK derives from. One plug-in source serves every
// format: the build compiles it once per module, naming the binding class
// (VARNOK_BINDING) and its header (VARNOK_BINDING_HEADER), and each module
// links its own copy.
#include VARNOK_BINDING_HEADER

using VARNOKBinding = VARNOK_BINDING;
