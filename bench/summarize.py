"""The benchmark's tables, from its results files: lines "NAME ROUND FIGURE=VALUE ...", a round's
figures of one program (a round may take several lines: its start, its answer to a key, its
instruction counts), or "NAME ROUND failed=WHAT" where that part of the round failed (start, key,
instructions); lines starting with # say where and when the run was made.

A ratio is the median over the rounds of the program's figure divided by its floor's in the same
round, so that a slow stretch of the machine, which slows both, moves it little; beside it stand
the first and third quartiles of those per-round ratios, how far it moves from round to round.
A failed round is left out of every figure of that program and counted under the table.

    summarize.py RESULTS --label NAME=LABEL ... --compare PROGRAM:FLOOR[:FLOOR...] ...
        prints one run's tables
    summarize.py --readme README.md RESULTS... --label ... --compare ...
        writes the README's performance figures (one column a run, the medians of the last run)
        between its markers
"""

import argparse
import statistics
import sys
from collections import defaultdict
from dataclasses import dataclass, field

BEGIN = "<!-- made by bench/summarize.py --readme from the benchmark's results files; do not edit by hand -->"
END = "<!-- end of the figures made by bench/summarize.py -->"
# The figures compared as ratios, with the milliseconds' (or instructions') heading in the tables.
TIMES = (("mapped", "start to window mapped"), ("drawn", "start to window drawn"),
         ("key", "start to a key answered"), ("cpu_mapped", "processor time until mapped"),
         ("cpu_quiet", "processor time until quiet"), ("ir_mapped", "instructions until mapped"),
         ("ir_quiet", "instructions until quiet"))
UNITS = {"ir_mapped": ("M", 1e6), "ir_quiet": ("M", 1e6)}
# Instruction counts differ by a few tenths of a thousandth: their ratios and medians need more
# places than the clock's.
PLACES = {"ir_mapped": 4, "ir_quiet": 4}


@dataclass
class Run:
    about: list = field(default_factory=list)  # the results file's # lines
    rounds: dict = field(default_factory=lambda: defaultdict(dict))  # name -> round -> {field: value}
    failed: dict = field(default_factory=lambda: defaultdict(int))  # (name, what) -> rounds failed


def read(path):
    run = Run()
    with open(path, encoding="utf-8") as results:
        for line in results:
            if line.startswith("#"):
                run.about.append(line[1:].strip())
                continue
            name, round_, *figures = line.split()
            for figure in figures:
                what, value = figure.split("=", 1)
                if what == "failed":
                    run.failed[name, value] += 1
                else:
                    run.rounds[name].setdefault(int(round_), {})[what] = float(value)
    return run


def median(run, name, what):
    values = [figures[what] for figures in run.rounds[name].values() if what in figures]
    return statistics.median(values) if values else None


def ratios(run, name, floor, what):
    mine, theirs = run.rounds[name], run.rounds[floor]
    both = [r for r in sorted(mine.keys() & theirs.keys()) if what in mine[r] and what in theirs[r]]
    return [mine[r][what] / theirs[r][what] for r in both]


def measured(runs, name, floor, what):
    """True when some run has the figure for both: a floor without fields answers no key."""
    return any(ratios(run, name, floor, what) for run in runs)


def ratio_text(values, what=""):
    """The median ratio and, where there are rounds enough, its quartiles: 1.031 (1.004–1.062)."""
    if not values:
        return "no round"
    places = PLACES.get(what, 3)
    if len(values) < 4:
        return "%.*f" % (places, statistics.median(values))
    first, middle, third = statistics.quantiles(values, n=4)
    return "%.*f (%.*f–%.*f)" % (places, statistics.median(values), places, first, places, third)


def memory_text(run, name, floor):
    mine, theirs = median(run, name, "kib"), median(run, floor, "kib")
    if mine is None or theirs is None:
        return "no round"
    return ("%+.0f KiB" % (mine - theirs)).replace("-", "−")


def failures(run, names):
    return ["%s failed %s in %d round%s, left out" % (name, what, count, "" if count == 1 else "s")
            for (name, what), count in sorted(run.failed.items()) if name in names]


def figure_text(value, what):
    if value is None:
        return "–"
    unit, scale = UNITS.get(what, ("", 1))
    return "%.*f%s" % (PLACES.get(what, 1) - 2 if what in PLACES else 1, value / scale, unit)


def medians_table(run, labels):
    rounds = max((sum("mapped" in figures for figures in by_round.values()) for by_round in run.rounds.values()),
                 default=0)
    shown = [(what, words) for what, words in TIMES if any(median(run, name, what) is not None for name in labels)]
    lines = ["Medians of %d rounds (%s):" % (rounds, ", ".join(run.about)), "",
             "| program | %s | peak memory (MiB) |" % " | ".join(
                 "%s (%s)" % (words, "instructions" if what in UNITS else "ms") for what, words in shown),
             "|---|%s---|" % ("---|" * len(shown))]
    for name, label in labels.items():
        if not run.rounds.get(name):
            lines.append("| %s | no round |%s" % (label, " |" * len(shown)))
            continue
        kib = median(run, name, "kib")
        lines.append("| %s | %s | %s |" % (label, " | ".join(figure_text(median(run, name, what), what)
                                                            for what, _ in shown),
                                           "–" if kib is None else "%.1f" % (kib / 1024)))
    return lines


def run_tables(run, labels, comparisons):
    lines = [""] + medians_table(run, labels)
    lines += ["", "Each program against its floors: the median of the rounds' ratios, with their first and third "
              "quartiles; memory as a difference of medians:", ""]
    for name, floors in comparisons:
        for floor in floors:
            lines.append("%s against %s:" % (name, labels.get(floor, floor)))
            for what, words in TIMES:
                if measured([run], name, floor, what):
                    lines.append("    %-34s %s" % (words, ratio_text(ratios(run, name, floor, what), what)))
            lines.append("    %-34s %s" % ("peak memory", memory_text(run, name, floor)))
    said = failures(run, labels)
    if said:
        lines += ["", "Failed: " + "; ".join(said) + "."]
    return lines


def readme_figures(runs, labels, comparisons):
    """One column a run: each program's ratios to its first floor and its memory beside it, and
    each floor against itself; then where and when each run was made, and the last run's medians."""
    header = "| ratio to the stock-control floor | %s |" % " | ".join("run %d" % (i + 1) for i in range(len(runs)))
    lines = [BEGIN, "", header, "|---|%s" % ("---|" * len(runs))]
    for name, floors in comparisons:
        floor = floors[0]
        itself = name.replace("_again", "") == floor
        label = "%s against itself" % labels.get(floor, floor) if itself else "`%s`" % name
        for what, words in TIMES:
            if not measured(runs, name, floor, what):
                continue
            lines.append("| %s, %s | %s |" % (label, words, " | ".join(ratio_text(ratios(run, name, floor, what), what)
                                                                        for run in runs)))
        if not itself:
            lines.append("| %s, peak memory | %s |" % (label, " | ".join(memory_text(run, name, floor) for run in runs)))
    lines += ["", "Each cell is the median of the rounds' ratios, and in brackets their first and third quartiles."]
    for number, run in enumerate(runs, 1):
        said = failures(run, labels)
        lines += ["Run %d: %s%s." % (number, ", ".join(run.about), "; " + "; ".join(said) if said else "")]
    medians = medians_table(runs[-1], labels)
    lines += ["", "Run %d's %s" % (len(runs), medians[0][0].lower() + medians[0][1:])] + medians[1:]
    lines += ["", END]
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results", nargs="+")
    parser.add_argument("--readme", help="write the figures of the runs into this README, between its markers")
    parser.add_argument("--label", action="append", default=[], help="NAME=LABEL, in the table's order")
    parser.add_argument("--compare", action="append", default=[], help="PROGRAM:FLOOR[:FLOOR...]")
    options = parser.parse_args()
    labels = dict(label.split("=", 1) for label in options.label)
    comparisons = [(entry.split(":")[0], entry.split(":")[1:]) for entry in options.compare]
    runs = [read(path) for path in options.results]
    if options.readme is None:
        for run in runs:
            print("\n".join(run_tables(run, labels, comparisons)))
        return 0
    with open(options.readme, encoding="utf-8") as file:
        text = file.read()
    if BEGIN not in text or END not in text:
        print("%s has no markers for the figures (%s ... %s)" % (options.readme, BEGIN, END), file=sys.stderr)
        return 1
    before, rest = text.split(BEGIN, 1)
    after = rest.split(END, 1)[1]
    with open(options.readme, "w", encoding="utf-8") as file:
        file.write(before + "\n".join(readme_figures(runs, labels, comparisons)) + after)
    print("The figures of %d runs are in %s." % (len(runs), options.readme))
    return 0


if __name__ == "__main__":
    sys.exit(main())
