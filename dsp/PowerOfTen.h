// 10 raised to a power, to the last bit what the platform's C library gives
// for std::pow(10.0, exponent), for every exponent: the drive and the filter
// bank's gain target call it for each frame while Boost moves. Where that
// library's pow spends most of its time on work a base of 10 makes
// redundant, the platform's file does only the rest (win32/PowerOfTenMinGW.cpp);
// elsewhere it is the library call itself (PowerOfTen.cpp).
#pragma once

double PowerOfTen(double exponent);
