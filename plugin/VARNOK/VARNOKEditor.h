// The VARNOK editor: a fixed-size window (VARNOKLayout.h) of one background
// picture and five filmstrip controls, one per parameter.
#pragma once

#include "plugin/VARNOK/VARNOKInfo.h"

class IEffectBase;
class IGraphics;

// The platform graphics object for the plug-in, with the bundle identifier
// (kVARNOKBundleID) through which it finds the pictures.
IGraphics* MakeGraphics(IEffectBase* pPlug, int w, int h, int fps);

// Attaches the background and the five controls to pGraphics. False when a
// picture could not be found or decoded: without its size no control can be
// placed, so such an editor must not be used.
bool BuildVARNOKLayout(IGraphics* pGraphics, IEffectBase* pPlug);

// Builds the editor and hands it to the plug-in (AttachGraphics). When a
// picture is missing the plug-in stays without an editor, so the host shows
// its own parameter controls; returns whether an editor was attached.
bool AttachVARNOKEditor(IEffectBase* pPlug);
