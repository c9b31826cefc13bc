// The entry points whose code differs from one lane set to another (LaneSet.h):
// what the chain runs on a piece of frames. Each lane set has one table of
// them (its LaneSet*.cpp), which the chain takes once, when the instance is
// made. Every entry gives the digits of the two-lane form, to the last bit,
// filter state included.
#pragma once

#include "dsp/StereoFilterBank.h"
#include "dsp/StereoLanes.h"
#include "dsp/VARNOK_COEFFS.h"
#include "dsp/halfband/Cascade16xFilters.h"

// The two channels' filter banks over a run of frames: what
// StereoFilterBank's Load(left, right), ProcessRun(x, out, n, coefs,
// gainTargets) and Store(left, right) give.
using FilterBankRun = void (*)(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out, int n,
                               const StereoFilterBank::Coefs* const* coefs, const StereoLanes* gainTargets);

// The same with one set of coefficients and one gain target for every frame
// (StereoFilterBank::ProcessHeldRun).
using HeldFilterBankRun = void (*)(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out,
                                   int n, const StereoFilterBank::Coefs& coefs, const StereoLanes& gainTarget);

// The tape-colour shaper on a run of stereo frames: out[i] = ShapeLanes(in[i]).
using ShapeFramesRun = void (*)(const StereoLanes* in, StereoLanes* out, int n);

// The 16x cascade with the tape-colour shaper for both channels: what
// halfband::StereoCascade16x::Run(left, right, in, out, n, ShapeLanesFn{})
// gives. Only where StereoCascade16x::Applies.
using ShapedCascade16xRun = void (*)(const halfband::Cascade16xFilters& left, const halfband::Cascade16xFilters& right,
                                     const StereoLanes* in, StereoLanes* out, int n);

struct LaneForms
{
  FilterBankRun filterBank;
  HeldFilterBankRun heldFilterBank;
  ShapeFramesRun shapeFrames;
  ShapedCascade16xRun shapedCascade16x;
};
