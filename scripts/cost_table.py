#!/usr/bin/env python3
"""The cost table of scripts/bench.sh: per case one row per lane path that ran
(the path an instance picks by itself marked), each with VARNOK's share of one
core, its cost over each LV2 peer's (timed by lv2bench in the same run), the
per-sample reference loop's share and the speed-up over it; the silence case
also as a multiple of the same path's noise case; and the automated cases on
the picked path split into the four pow and two tan calls per frame and the
rest.

Arguments: varnok_cost_table's output ("kind|case|path|seconds|reference
seconds|audio seconds" lines) and a file of "label|seconds|audio seconds"
lines (one per LV2 peer; may be empty)."""
import sys

from bench_summary import print_table, read_peers


def percent(seconds, audio):
    return 100.0 * seconds / audio


def scale(name):
    """"1x" or "16x", the case name's first field."""
    return name.split(",")[0]


def main():
    cases, libm, picked = [], None, None
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.rstrip("\n").split("|")
            if len(parts) != 6:
                continue
            kind, name, path, seconds, reference, audio = parts
            if kind == "case":
                cases.append((name, path, float(seconds), float(reference), float(audio)))
            elif kind == "picks":
                picked = path
            elif kind == "libm":
                libm = (float(seconds), float(audio))
    peers = read_peers(sys.argv[2])

    header = ["case", "VARNOK % of a core"] + [f"cost / {label}" for label, _ in peers]
    header += ["path", "reference loop %", "speed-up"]
    noise = {(scale(name), path): percent(s, a) for name, path, s, _, a in cases if name.endswith("static, noise")}
    rows = []
    for n, (name, path, seconds, reference, audio) in enumerate(cases):
        share = percent(seconds, audio)
        shown = f"{share:.3f}"
        if "silence" in name and (scale(name), path) in noise:
            shown += f" ({share / noise[(scale(name), path)]:.2f}x the noise case)"
        first = n == 0 or cases[n - 1][0] != name
        row = [name if first else "", shown] + [f"{(seconds / audio) / cost:.2f}" for _, cost in peers]
        row += [path + (" (picked)" if path == picked else ""), f"{percent(reference, audio):.3f}",
                f"{reference / seconds:.1f}x"]
        rows.append(row)
    for label, cost in peers:
        rows.append([f"{label} (lv2bench)", f"{100.0 * cost:.3f}"] +
                    ["1.00" if l == label else "-" for l, _ in peers] + ["-", "-", "-"])

    print_table(header, rows)

    if libm:
        calls = percent(*libm)
        print(f"the four pow and two tan calls per frame alone: {calls:.3f} % of a core")
        for name, path, seconds, _, audio in cases:
            if "automated" in name and path == picked:
                share = percent(seconds, audio)
                print(f"{scale(name)} automated ({path}): {calls:.3f} % in those calls, "
                      f"{share - calls:.3f} % the rest ({100.0 * calls / share:.0f} % of the case in the calls)")


if __name__ == "__main__":
    main()
