#!/usr/bin/env python3
"""The cost table of scripts/bench.sh: per case VARNOK's share of one core, its
cost over each LV2 peer's (timed by lv2bench in the same run), the lane path
that ran, the per-sample reference loop's share and the speed-up over it; the
silence case also as a multiple of the noise case; and the automated cases
split into the four pow and two tan calls per frame and the rest.

Arguments: varnok_cost_table's output ("kind|case|path|seconds|reference
seconds|audio seconds" lines) and a file of "label|seconds|audio seconds"
lines (one per LV2 peer; may be empty)."""
import sys

from bench_summary import print_table, read_peers


def percent(seconds, audio):
    return 100.0 * seconds / audio


def main():
    cases, libm = [], None
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.rstrip("\n").split("|")
            if len(parts) != 6:
                continue
            kind, name, path, seconds, reference, audio = parts
            if kind == "case":
                cases.append((name, path, float(seconds), float(reference), float(audio)))
            elif kind == "libm":
                libm = (float(seconds), float(audio))
    peers = read_peers(sys.argv[2])

    header = ["case", "VARNOK % of a core"] + [f"cost / {label}" for label, _ in peers]
    header += ["path", "reference loop %", "speed-up"]
    noise = {name.split(",")[0]: percent(s, a) for name, _, s, _, a in cases if name.endswith("static, noise")}
    rows = []
    for name, path, seconds, reference, audio in cases:
        share = percent(seconds, audio)
        shown = f"{share:.3f}"
        if "silence" in name and name.split(",")[0] in noise:
            shown += f" ({share / noise[name.split(',')[0]]:.2f}x the noise case)"
        row = [name, shown] + [f"{(seconds / audio) / cost:.2f}" for _, cost in peers]
        row += [path, f"{percent(reference, audio):.3f}", f"{reference / seconds:.1f}x"]
        rows.append(row)
    for label, cost in peers:
        rows.append([f"{label} (lv2bench)", f"{100.0 * cost:.3f}"] +
                    ["1.00" if l == label else "-" for l, _ in peers] + ["-", "-", "-"])

    print_table(header, rows)

    if libm:
        calls = percent(*libm)
        print(f"the four pow and two tan calls per frame alone: {calls:.3f} % of a core")
        for name, _, seconds, _, audio in cases:
            if "automated" in name:
                share = percent(seconds, audio)
                print(f"{name.split(',')[0]} automated: {calls:.3f} % in those calls, "
                      f"{share - calls:.3f} % the rest ({100.0 * calls / share:.0f} % of the case in the calls)")


if __name__ == "__main__":
    main()
