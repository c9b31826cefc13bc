#!/usr/bin/env python3
"""Writes dsp/PowersOfTwoTable.h: 2^(k/256) for k = -256..256, each as the
nearest double and the nearest double to what is left, from 60-digit decimal
arithmetic (so each pair is within 2^-106 of the power).

    python3 tools/tables/powers_of_two_table.py > dsp/PowersOfTwoTable.h
"""
from decimal import Decimal, getcontext

getcontext().prec = 60
ln2 = Decimal(2).ln()

print("// 2^(k/256) for k = -256..256 as a pair of doubles (high: the nearest")
print("// double, low: the nearest double to the rest), within 2^-106 of the power.")
print("// Written by tools/tables/powers_of_two_table.py.")
print("#pragma once")
print()
print("struct PowerOfTwoPair")
print("{")
print("  double high;")
print("  double low;")
print("};")
print()
print("inline constexpr PowerOfTwoPair kPowersOfTwoIn256ths[513] = {")
for k in range(-256, 257):
    power = (ln2 * k / 256).exp()
    high = float(power)
    low = float(power - Decimal(high))
    print(f"    {{{high.hex()}, {low.hex()}}},  // 2^({k}/256)")
print("};")
