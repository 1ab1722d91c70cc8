"""What runs where: the end-to-end runs as runs.json declares them, and the check that holds the
declaration, the harness and the README to each other.

    runs.py check README.md   fails unless every check is held by a run on a desktop where it
                              applies, every run's limit leaves room for one case that hangs, and
                              the README's tables are the ones the declaration makes
    runs.py readme            prints those tables
"""

import json
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
DECLARATION = json.loads((HERE / "runs.json").read_text(encoding="utf-8"))
GROUPS = DECLARATION["groups"]

# What each desktop has beyond a keyboard. A check's needs mark names what it needs; where a
# desktop lacks one, the check cannot apply there and is not collected.
#   pointer  clicks            qt       the Qt program      windows  Tarnwick.exe under Wine
#   x11      an X11 display    wayland  a Wayland compositor that tells its windows (application
#                                       id, place) and photographs them, its outputs' scale set
#   bare_clipboard  a clipboard nobody keeps once the program that holds it has gone: a session
#                   with no clipboard manager (GNOME's compositor keeps the text itself)
#   clipboard_manager  the desktop's clipboard manager, to start for a check (Plasma's, Klipper,
#                   comes only with Plasma's whole workspace)
#   native_wayland  the Qt program as a Wayland client
#   primary_selection  the selection a program takes as text is selected in it, which another
#                   program can take and watch (X11's PRIMARY, Wayland's primary selection)
ABILITIES = {
    "x11": frozenset({"pointer", "qt", "x11", "bare_clipboard", "clipboard_manager", "primary_selection"}),
    "wine": frozenset({"pointer", "windows", "x11"}),
    "wayland": frozenset({"qt", "wayland", "native_wayland", "bare_clipboard", "clipboard_manager",
                          "primary_selection"}),
    "gnome": frozenset({"qt", "native_wayland", "clipboard_manager"}),
    "kde": frozenset({"qt", "native_wayland", "bare_clipboard"}),
}

# How many cases' limits a run's limit holds at least: a case that hangs fails alone, and the run
# still reports the cases after it.
ROOM = 4


@dataclass(frozen=True)
class Run:
    name: str
    build: str
    desktop: str
    groups: tuple
    limit: int
    case_limit: int
    about: str
    windows: str = None
    window_manager: str = None
    made_by: str = None

    @property
    def abilities(self):
        return ABILITIES[self.desktop]


RUNS = {name: Run(name=name, **dict(entry, groups=tuple(entry["groups"]))) for name, entry in DECLARATION["runs"].items()}


def collect(*args):
    """[(node id, group)] of the checks pytest collects with args."""
    done = subprocess.run([sys.executable, "-m", "pytest", "-c", str(HERE / "pytest.ini"), "--rootdir", str(HERE),
                           str(HERE), "-q", "--collect-only", "--list-checks",
                           "--program", "none", "--shots", "none", *args],
                          capture_output=True, text=True, env={"PYTHONDONTWRITEBYTECODE": "1", "PATH": "/usr/bin:/bin"})
    if done.returncode != 0:
        raise SystemExit("collecting with %s failed:\n%s%s" % (" ".join(args), done.stdout[-3000:], done.stderr[-3000:]))
    return [tuple(line.split("\t")[1:3]) for line in done.stdout.splitlines() if line.startswith("check\t")]


def held_by_runs():
    """{node id: (group, [the runs that hold it])}."""
    held = {}
    for run in RUNS.values():
        for node, group in collect("--run", run.name):
            held.setdefault(node, (group, []))[1].append(run.name)
    return held


def readme_tables(held):
    cases = {name: sum(name in by for _, by in held.values()) for name in RUNS}
    checks = {}
    for node, (group, _) in held.items():
        name = node.split("::", 1)[1].split("[", 1)[0]
        checks.setdefault(group, [])
        if name not in checks[group]:
            checks[group].append(name)
    lines = ["<!-- made by tests/e2e/runs.py from tests/e2e/runs.json: change those, then paste `runs.py readme` -->",
             "",
             "| run (CTest) | desktop | groups of checks | cases | limit, a case's | about |",
             "|---|---|---|---|---|---|"]
    for run in RUNS.values():
        details = [run.windows] if run.windows else []
        if "x11" in run.abilities:
            details.append(run.window_manager or "openbox")
        lines.append("| `%s`%s | %s%s | %s | %d | %d s, %d s | %s |" % (
            run.name, " (%s)" % run.made_by if run.made_by else "", run.desktop,
            " (%s)" % ", ".join(details) if details else "", ", ".join(run.groups), cases[run.name], run.limit,
            run.case_limit, run.about))
    lines += ["", "| group | checks | what they check |", "|---|---|---|"]
    for group, about in GROUPS.items():
        lines.append("| %s | %s | %s |" % (group, ", ".join("`%s`" % name for name in sorted(checks.get(group, []))),
                                           about))
    lines.append("<!-- end of the tables made by runs.py -->")
    return "\n".join(lines)


def problems(readme_text):
    found = []
    for run in RUNS.values():
        found += ["%s holds the group %s, which is not declared" % (run.name, group)
                  for group in run.groups if group not in GROUPS]
        if run.limit < ROOM * run.case_limit:
            found.append("%s: its limit (%d s) holds fewer than %d of its cases' (%d s): one hang would lose the run"
                         % (run.name, run.limit, ROOM, run.case_limit))
    every = dict(collect("--every-check"))
    held = held_by_runs()
    found += ["no run holds %s (group %s) on a desktop where it applies" % (node, group)
              for node, group in sorted(every.items()) if node not in held]
    found += ["group %s: no run holds a check of it" % group for group in GROUPS
              if group not in {group for group, _ in held.values()}]
    if readme_tables(held) not in readme_text:
        found.append("the README's tables of runs are not the declaration's: `python3 tests/e2e/runs.py readme` "
                     "prints them")
    return found


def main(argv):
    if len(argv) == 2 and argv[1] == "readme":
        print(readme_tables(held_by_runs()))
        return 0
    if len(argv) != 3 or argv[1] != "check":
        raise SystemExit(__doc__)
    found = problems(Path(argv[2]).read_text(encoding="utf-8"))
    for line in found:
        print("FAIL: %s" % line)
    if not found:
        print("ok: every check is held by a run where it applies, every limit leaves room, and the README's "
              "tables are the declaration's (%d runs, %d groups)" % (len(RUNS), len(GROUPS)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
