#!/usr/bin/env python3
"""Prints the largest difference between the samples of two WAV files of
64-bit or 32-bit float samples and exits 1 when it is above the limit, or
when the files differ in rate, channels or length. The limit "float-step"
allows, beside 1e-9, one step of a 32-bit float at each sample's size: a
value one build rounds to float up and the other down."""
import math
import struct
import sys


def read_wav(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        kind, length = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + length]
        if kind == b"fmt ":
            code, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if code == 0xFFFE:
                code = struct.unpack_from("<H", body, 24)[0]
            fmt = (code, channels, rate, bits)
        elif kind == b"data":
            samples = body
        at += 8 + length + (length & 1)
    if fmt is None or samples is None or fmt[0] != 3 or fmt[3] not in (32, 64):
        sys.exit(f"{path}: not a float WAV file")
    letter = "d" if fmt[3] == 64 else "f"
    count = len(samples) // (fmt[3] // 8)
    return fmt[1], fmt[2], struct.unpack(f"<{count}{letter}", samples[:count * (fmt[3] // 8)])


def main():
    a_path, b_path, limit_text = sys.argv[1], sys.argv[2], sys.argv[3]
    a_channels, a_rate, a = read_wav(a_path)
    b_channels, b_rate, b = read_wav(b_path)
    if (a_channels, a_rate, len(a)) != (b_channels, b_rate, len(b)):
        print(f"different shape: {a_channels} ch {a_rate} Hz {len(a)} samples "
              f"against {b_channels} ch {b_rate} Hz {len(b)} samples")
        return 1
    worst = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    peak = max((abs(x) for x in a), default=0.0)
    differing = sum(1 for x, y in zip(a, b) if x != y)
    if limit_text == "float-step":
        # One float step at |x|: 2^(exponent - 23).
        def allowed(x, y):
            return max(1e-9, math.ldexp(1.0, math.frexp(max(abs(x), abs(y)))[1] - 24))
        within = all(abs(x - y) <= allowed(x, y) for x, y in zip(a, b) if x != y)
        bound = "limit 1e-09 or one float step"
    else:
        within = worst <= float(limit_text)
        bound = f"limit {float(limit_text):.0e}"
    print(f"max difference {worst:.3e} ({bound}; peak {peak:.3f}, {differing} of {len(a)} samples differ)")
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
