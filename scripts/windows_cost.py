#!/usr/bin/env python3
"""The cost table's cases through the two built modules, side by side: the
Linux module in the command-line host and the Windows module in the
cross-built host under Wine (vst3host cost). Per case the best round of each,
as a share of one core, and the Windows module's cost over the Linux
module's.

Arguments: the Linux host's and the Windows host's output, each any number of
rounds of "case|name|seconds|audio seconds" lines."""
import sys

from bench_summary import print_table


def best_per_case(path):
    best, order = {}, []
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\r\n").split("|")
            if len(parts) != 4 or parts[0] != "case":
                continue
            _, name, seconds, audio = parts
            share = 100.0 * float(seconds) / float(audio)
            if name not in best:
                order.append(name)
                best[name] = share
            best[name] = min(best[name], share)
    return best, order


def main():
    linux, order = best_per_case(sys.argv[1])
    windows, _ = best_per_case(sys.argv[2])
    rows = []
    for name in order:
        if name not in windows:
            continue
        rows.append([name, f"{linux[name]:.3f}", f"{windows[name]:.3f}", f"{windows[name] / linux[name]:.2f}x"])
    print_table(["case", "Linux module % of a core", "Windows module % of a core", "Windows / Linux"], rows)


if __name__ == "__main__":
    main()
