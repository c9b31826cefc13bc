// The two channels' filter banks over a run of frames with four lanes (AVX2):
// a FilterBankRun and a HeldFilterBankRun (LaneForms.h), to the last bit.
// Only for a CPU with AVX2 (LaneSetAvx2.cpp). The AVX2 code reads and writes
// the banks' state only and calls nothing of theirs.
#pragma once

#include "dsp/StereoFilterBank.h"
#include "dsp/StereoLanes.h"
#include "dsp/VARNOK_COEFFS.h"

void ProcessFilterBankRunAvx2(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out, int n,
                              const StereoFilterBank::Coefs* const* coefs, const StereoLanes* gainTargets);

// The same with one set of coefficients and one gain target for every frame:
// ProcessFilterBankRunAvx2 with coefs[i] == &coefs and gainTargets[i] ==
// gainTarget for all i, to the last bit.
void ProcessHeldFilterBankRunAvx2(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out,
                                  int n, const StereoFilterBank::Coefs& coefs, const StereoLanes& gainTarget);
