"""Prints the benchmark's table from its results: one line a run, "NAME ROUND MAPPED-MS DRAWN-MS
CPU-MAPPED-MS CPU-DRAWN-MS PEAK-KIB". Times are medians over the rounds; a ratio is the median
of the program's time over its floor's in the same round, so that a slow stretch of the machine,
which slows both, moves it little."""

import argparse
import statistics
from collections import defaultdict

FIELDS = ("mapped", "drawn", "cpu_mapped", "cpu_drawn", "kib")


def read(path):
    runs = defaultdict(dict)  # name -> round -> {field: value}
    with open(path, encoding="utf-8") as results:
        for line in results:
            name, round_, *values = line.split()
            runs[name][int(round_)] = dict(zip(FIELDS, map(float, values)))
    return runs


def median(runs, name, field):
    return statistics.median(run[field] for run in runs[name].values())


def ratio(runs, name, floor, field):
    rounds = runs[name].keys() & runs[floor].keys()
    return statistics.median(runs[name][r][field] / runs[floor][r][field] for r in rounds)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results")
    parser.add_argument("--label", action="append", default=[], help="NAME=LABEL, in the table's order")
    parser.add_argument("--compare", action="append", default=[], help="PROGRAM:FLOOR:BARE")
    options = parser.parse_args()
    runs = read(options.results)
    labels = dict(label.split("=", 1) for label in options.label)
    rounds = min(len(by_round) for by_round in runs.values())

    print(f"\nMedians of {rounds} rounds:\n")
    print("| program | start to window mapped (ms) | start to window drawn (ms) "
          "| processor time until mapped (ms) | peak memory (MiB) |")
    print("|---|---|---|---|---|")
    for name, label in labels.items():
        print(f"| {label} | {median(runs, name, 'mapped'):.1f} | {median(runs, name, 'drawn'):.1f} "
              f"| {median(runs, name, 'cpu_mapped'):.1f} | {median(runs, name, 'kib') / 1024:.1f} |")

    print("\nEach program against its floors (medians of the rounds' ratios; memory as a difference):\n")
    print("| program | against | mapped | drawn | processor time until mapped | peak memory |")
    print("|---|---|---|---|---|---|")
    for comparison in options.compare:
        name, *floors = comparison.split(":")
        for floor in floors:
            memory = median(runs, name, "kib") - median(runs, floor, "kib")
            print(f"| {name} | {labels.get(floor, floor)} | {ratio(runs, name, floor, 'mapped'):.3f} "
                  f"| {ratio(runs, name, floor, 'drawn'):.3f} | {ratio(runs, name, floor, 'cpu_mapped'):.3f} "
                  f"| {memory:+.0f} KiB |")


if __name__ == "__main__":
    main()
