#!/usr/bin/env python3
"""Summary table of scripts/bench.sh: the plug-in benchmark's real-time factors
(module chain and per-sample reference, same run), the speed-up, the share of
one core, and the cost relative to each LV2 peer timed by lv2bench.

Arguments: bench_plugin's JSON output, and a file of "label|seconds|audio
seconds" lines (one per LV2 plug-in; may be empty)."""
import json
import sys


def case_name(args):
    oversampling, automated, bits, tail = args
    name = ("16x" if oversampling == "1" else "1x") + ", "
    if tail == "1":
        name += "silence after loud input"
    else:
        name += "automated" if automated == "1" else "static"
    return name + f", {bits}-bit"


def read_peers(path):
    """(label, CPU seconds per audio second) from "label|seconds|audio seconds" lines."""
    peers = []
    with open(path) as f:
        for line in f:
            parts = line.strip().split("|")
            if len(parts) == 3:
                peers.append((parts[0], float(parts[1]) / float(parts[2])))
    return peers


def print_table(header, rows):
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")


def main():
    with open(sys.argv[1]) as f:
        runs = json.load(f)["benchmarks"]
    peers = read_peers(sys.argv[2])

    # run "Module/oversampling:0/automated:0/bits:32/tail:0" -> realtime_x;
    # with --benchmark_repetitions the median of the repetitions counts.
    factors = {}
    medians = set()
    for run in runs:
        name = run.get("run_name", run["name"])
        which, *fields = name.split("/")
        args = tuple(field.split(":")[1] for field in fields[:4])
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                factors[(which, args)] = run["realtime_x"]
                medians.add((which, args))
        elif (which, args) not in medians:
            factors[(which, args)] = run["realtime_x"]

    header = ["case", "VARNOK x real time", "% of a core", "reference x", "speed-up"]
    header += [f"cost / {label}" for label, _ in peers]
    rows = []
    steady = {}
    for (which, args), factor in factors.items():
        if which != "Module":
            continue
        reference = factors.get(("Reference", args))
        row = [case_name(args), f"{factor:.0f}", f"{100.0 / factor:.3f}",
               f"{reference:.0f}" if reference else "-",
               f"{factor / reference:.1f}x" if reference else "-"]
        row += [f"{(1.0 / factor) / cost:.2f}" for _, cost in peers]
        rows.append(row)
        if args[3] == "0" and args[1] == "0":
            steady[(args[0], args[2])] = factor
    for label, cost in peers:
        rows.append([f"{label} (lv2bench)", f"{1.0 / cost:.0f}", f"{100.0 * cost:.3f}", "-", "-"] +
                    ["1.00" if l == label else "-" for l, _ in peers])

    print_table(header, rows)

    for (which, args), factor in factors.items():
        if which == "Module" and args[3] == "1":
            base = steady.get((args[0], args[2]))
            if base:
                print(f"silence tail cost at {'16x' if args[0] == '1' else '1x'}: "
                      f"{base / factor:.2f}x the steady cost")


if __name__ == "__main__":
    main()
