// 10 raised to a power, to the last bit what the platform's C library gives
// for std::pow(10.0, exponent), for every exponent: the drive and the filter
// bank's gain target call it for each frame while Boost moves. Where that
// library's pow spends most of its time on work a base of 10 makes
// redundant, the platform's file does only the rest (win32/PowerOfTenMinGW.cpp);
// elsewhere it is the library call itself (PowerOfTen.cpp).
#pragma once

#include "dsp/StereoLanes.h"

double PowerOfTen(double exponent);

// PowerOfTen of each lane of two pairs of exponents, each with its bits: for
// the frames while Boost moves, which need four powers each and can have
// them together where that is cheaper (win32/PowerOfTenMinGW.cpp); elsewhere
// four calls. Pairs, so that each goes through memory as one 16-byte store
// and load (a load of two separately stored halves waits for both stores).
void PowersOfTen(const StereoLanes (&exponents)[2], StereoLanes (&powers)[2]);
