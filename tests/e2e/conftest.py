"""The end-to-end harness's fixtures: the desktop a run drives (--run, a run of runs.json; or
--backend x11, wine, wayland, gnome or kde by hand) with its display, Wine prefix or compositor, and the
session services some checks need (a clipboard manager, an input method, the accessibility bus).
Each owns what it starts and ends it after.

What a run holds is its declaration's: the checks of its groups that can apply to its desktop. A
check that needs what a desktop does not have (a pointer on Wayland) is not collected there, and
the run's header says so. A check that cannot run fails and says why: a missing tool is an error,
never a skip; under CI a check that a selection leaves out of its run fails the run."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from desktop import WAIT, Desktop, Failure, wait_until  # noqa: E402
from runs import ABILITIES, GROUPS, RUNS  # noqa: E402
import system  # noqa: E402

TASK_BAR = 40  # pixels along the bottom of an X11 desktop, as desktops have one

TOOLS = {
    "x11": ["Xvfb", "Xorg", "xrandr", "openbox", "xdotool", "xclip", "import"],
    "wine": ["Xvfb", "openbox", "xdotool", "xclip", "import", "wine", "wineserver"],
    "wayland": ["sway", "swaymsg", "wl-paste", "wl-copy", "grim"],
    "gnome": ["mutter", "dbus-daemon"],
    "kde": ["kwin_wayland", "dbus-daemon", "wl-paste", "wl-copy"],
}


def pytest_addoption(parser):
    group = parser.getgroup("tarnwick")
    group.addoption("--run", choices=sorted(RUNS), help="one of the runs that runs.json declares: its desktop, and the "
                                                        "groups of checks it holds")
    group.addoption("--backend", choices=sorted(TOOLS), help="the desktop to drive the program on (given by --run)")
    group.addoption("--program", required=True, help="the built program (tarnwick, or Tarnwick.exe for wine)")
    group.addoption("--shots", required=True, help="folder for the screenshots")
    group.addoption("--clipboard-tool", help="wine: the Windows clipboard tool (clipboard_tool.exe)")
    group.addoption("--prefix", help="wine: the Wine prefix to make")
    group.addoption("--windows-version", help="wine: the Windows version Wine reports (winxp, win7, win10; given by "
                                              "--run)")
    group.addoption("--msaa-reader", help="wine: the Windows screen reader's view (msaa_reader.exe)")
    group.addoption("--keyboard", help="wayland, kde: the virtual keyboard (wayland_keys)")
    group.addoption("--window-manager", help="x11, wine: the window manager (openbox unless given; given by --run)")
    group.addoption("--every-check", action="store_true", help="collect every check, whatever the desktop (runs.py)")
    group.addoption("--list-checks", action="store_true", help="print each check collected with its group (runs.py)")


def under_ci():
    return os.environ.get("CI") == "true"


@pytest.hookimpl(tryfirst=True)
def pytest_configure(config):
    for group in GROUPS:
        config.addinivalue_line("markers", "%s: a group of checks (runs.json)" % group)
    config.addinivalue_line("markers", "needs(*abilities): what the desktop must have for the check to apply (%s)"
                            % ", ".join(sorted(set().union(*ABILITIES.values()))))
    run = RUNS.get(config.getoption("--run"))
    if run is not None:
        for option, value in (("backend", run.desktop), ("windows_version", run.windows),
                              ("window_manager", run.window_manager)):
            given = getattr(config.option, option)
            if given is not None and given != value:
                raise pytest.UsageError("--run %s is on %s; --%s %s says otherwise"
                                        % (run.name, value, option.replace("_", "-"), given))
            setattr(config.option, option, value)
        # The run's own limit for each case, unless one is given.
        if config.pluginmanager.hasplugin("timeout") and config.option.timeout is None:
            config.option.timeout = run.case_limit
    elif config.getoption("--backend") is None and not config.getoption("--every-check"):
        raise pytest.UsageError("give --run (a run of runs.json) or --backend")
    if under_ci() and not config.pluginmanager.hasplugin("timeout"):
        raise pytest.UsageError("under CI each case has a time limit: pytest-timeout (python3-pytest-timeout) "
                                "is not installed")
    config.left_out = []


def group_of(item):
    groups = [mark.name for mark in item.iter_markers() if mark.name in GROUPS]
    if len(groups) != 1:
        raise pytest.UsageError("%s must be in one group of checks (%s); it is in %s"
                                % (item.nodeid, ", ".join(GROUPS), groups or "none"))
    return groups[0]


def needs_of(item):
    return {ability for mark in item.iter_markers("needs") for ability in mark.args}


def held_here(config, item):
    """Whether a check is in this run: its group is the run's and it can apply to the desktop. A
    check not held is recorded with the reason, for the run's header."""
    group = group_of(item)
    if config.getoption("--every-check"):
        return True
    lacking = needs_of(item) - ABILITIES[config.getoption("--backend")]
    run = RUNS.get(config.getoption("--run"))
    if lacking:
        config.left_out.append("%s: cannot apply on this desktop, which has no %s"
                               % (item.nodeid, ", ".join(sorted(lacking))))
        return False
    if run is not None and group not in run.groups:
        config.left_out.append("%s: its group, %s, is held by other runs" % (item.nodeid, group))
        return False
    return True


@pytest.hookimpl(hookwrapper=True)
def pytest_pycollect_makeitem(collector, name, obj):
    """What a run holds: the checks of its groups that can apply to its desktop. The others are
    never collected here (pytest counts only what the run holds)."""
    outcome = yield
    made = outcome.get_result()
    if isinstance(made, pytest.Function):
        outcome.force_result(made if held_here(collector.config, made) else None)
    elif isinstance(made, list):
        outcome.force_result([item for item in made
                              if not isinstance(item, pytest.Function) or held_here(collector.config, item)])


def pytest_collection_finish(session):
    if session.config.getoption("--list-checks"):
        for item in session.items:
            print("check\t%s\t%s" % (item.nodeid, group_of(item)))


def pytest_report_collectionfinish(config, items):
    run = RUNS.get(config.getoption("--run"))
    lines = ["%s: %s" % (run.name, run.about) if run else "on %s, every group" % config.getoption("--backend")]
    lines += ["not in this run: %s" % line for line in config.left_out]
    return lines


def pytest_deselected(items):
    DESELECTED.extend(item.nodeid for item in items)


def pytest_sessionfinish(session, exitstatus):
    """Under CI a check left out of its run has not run, and the run fails saying so."""
    if under_ci() and DESELECTED:
        print("\nUnder CI every check a run holds must run; these were left out by a selection (-m, -k or "
              "--deselect):\n    %s" % "\n    ".join(DESELECTED))
        session.exitstatus = pytest.ExitCode.TESTS_FAILED


DESELECTED = []


@pytest.fixture(scope="session")
def backend(request):
    name = request.config.getoption("--backend")
    missing = [tool for tool in TOOLS[name] if shutil.which(tool) is None]
    if missing:
        pytest.fail("the %s desktop needs %s, which is not installed" % (name, ", ".join(missing)), pytrace=False)
    return name


@pytest.fixture(scope="session")
def shots(request):
    """The folder the screenshots go into, emptied of an earlier run's."""
    folder = Path(request.config.getoption("--shots"))
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        shutil.rmtree(old) if old.is_dir() else old.unlink()
    return folder


@pytest.fixture(scope="session")
def session_work(tmp_path_factory):
    return tmp_path_factory.mktemp("session")


@pytest.fixture(scope="session")
def window_manager(request):
    return request.config.getoption("--window-manager") or "openbox"


@pytest.fixture(scope="session")
def x_display(backend, session_work, window_manager):
    """A virtual X display at 96 dpi with a window manager and a task bar on it, as desktops have."""
    from x11 import VirtualDisplay
    display = VirtualDisplay(str(session_work))
    display.start_window_manager(window_manager)
    display.add_panel(TASK_BAR)
    yield display
    display.close()


@pytest.fixture(scope="session")
def wine_prefix(request, backend, session_work):
    from wine import make_prefix, reported_version
    prefix = Path(request.config.getoption("--prefix") or session_work / "wineprefix")
    program = request.config.getoption("--program")
    make_prefix(prefix, program, version=request.config.getoption("--windows-version"))
    print("Wine reports %s" % reported_version(prefix))
    return prefix


@pytest.fixture(scope="session")
def keyboard(request):
    path = request.config.getoption("--keyboard")
    if not path or not os.access(path, os.X_OK):
        pytest.fail("the Wayland drive needs its virtual keyboard (--keyboard), built from helpers/wayland_keys.c",
                    pytrace=False)
    return path


@pytest.fixture(scope="session")
def sway(backend, session_work, keyboard):
    from wayland import Sway
    compositor = Sway(str(session_work), keyboard)
    yield compositor
    compositor.close()


@pytest.fixture(scope="session")
def mutter(backend, session_work, accessibility_bus):
    """GNOME's compositor on the run's one session bus, which the harness's AT-SPI reads share."""
    from gnome import Mutter
    compositor = Mutter(str(session_work), accessibility_bus.address)
    yield compositor
    compositor.close()


@pytest.fixture(scope="session")
def kwin(backend, session_work, accessibility_bus, keyboard):
    """KDE Plasma's compositor on the run's one session bus, which the harness's AT-SPI reads share."""
    from kde import Kwin
    compositor = Kwin(str(session_work), accessibility_bus.address, keyboard)
    yield compositor
    compositor.close()


@pytest.fixture
def desktop(request, backend, shots, tmp_path):
    """The desktop with nothing of the program's on it yet; tests start the program themselves."""
    program = request.config.getoption("--program")
    if backend == "x11":
        from x11 import X11Desktop
        made = X11Desktop(shots, str(tmp_path), request.getfixturevalue("x_display"), program)
    elif backend == "wine":
        from wine import WineDesktop
        tool = request.config.getoption("--clipboard-tool")
        if not tool:
            pytest.fail("the Wine drive needs the Windows clipboard tool (--clipboard-tool)", pytrace=False)
        made = WineDesktop(shots, str(tmp_path), request.getfixturevalue("x_display"), program,
                           request.getfixturevalue("wine_prefix"), tool, request.config.getoption("--msaa-reader"))
    elif backend == "gnome":
        from gnome import GnomeDesktop
        made = GnomeDesktop(shots, str(tmp_path), request.getfixturevalue("mutter"), program)
    elif backend == "kde":
        from kde import KdeDesktop
        made = KdeDesktop(shots, str(tmp_path), request.getfixturevalue("kwin"), program)
    else:
        from wayland import WaylandDesktop
        made = WaylandDesktop(shots, str(tmp_path), request.getfixturevalue("sway"), program)
    yield made
    made.close()


@pytest.fixture
def desktop_at_scale_2(request, backend, shots, tmp_path, keyboard):
    """The Wayland desktop on a compositor of its own, whose output has a scale of 2."""
    from wayland import Sway, WaylandDesktop
    compositor = Sway(str(tmp_path), keyboard, scale=2)
    made = WaylandDesktop(shots, str(tmp_path), compositor, request.config.getoption("--program"))
    yield made
    made.close()
    compositor.close()


@pytest.fixture(scope="session")
def screens_prefix(request, backend, session_work):
    """One Wine prefix for the checks on screens of their own, its density set case by case."""
    from wine import make_prefix
    prefix = session_work / "wineprefix-screens"
    make_prefix(prefix, request.config.getoption("--program"))
    return prefix


@pytest.fixture
def desktop_on(request, backend, shots, tmp_path, window_manager):
    """Makes the run's desktop on a display of its own, under the run's window manager:
    desktop_on(size, monitors, dpi, task_bar, qt_scale). The density is set as desktops set it
    (X11's Xft.dpi, Wine's LogPixels), or for the Qt program by Qt's scale factor instead."""
    from x11 import VirtualDisplay, X11Desktop
    made = []

    def make(size="1280x1024", monitors=None, dpi=96, task_bar=None, qt_scale=None):
        display = VirtualDisplay(str(tmp_path), size=size, monitors=monitors)
        made.append(display)
        display.start_window_manager(window_manager)
        if task_bar:
            display.add_panel(task_bar)
        program = request.config.getoption("--program")
        if backend == "wine":
            from wine import WineDesktop, set_dpi
            prefix = request.getfixturevalue("screens_prefix")
            set_dpi(prefix, dpi)
            desktop = WineDesktop(shots, str(tmp_path), display, program, prefix,
                                  request.config.getoption("--clipboard-tool"))
        elif backend == "x11":
            if dpi != 96:
                display.set_resources("Xft.dpi:\t%d\n" % dpi)
            desktop = X11Desktop(shots, str(tmp_path), display, program,
                                 {"QT_SCALE_FACTOR": str(qt_scale)} if qt_scale else None)
        else:
            pytest.fail("the %s desktop has no X11 display of its own" % backend, pytrace=False)
        made.append(desktop)
        return desktop

    yield make
    for thing in reversed(made):
        thing.close()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A failed check keeps a screenshot of the whole screen and the titles of the windows on it."""
    outcome = yield
    report = outcome.get_result()
    funcargs = getattr(item, "funcargs", {})
    desktop = next((value for value in funcargs.values() if isinstance(value, Desktop)), None)
    if report.when == "call" and report.failed and desktop is not None:
        name = "".join(char if char.isalnum() or char in "-_." else "-" for char in item.name)
        path = desktop.shots / ("failure-%s.png" % name)
        try:
            desktop.screenshot(str(path))
            seen = "screenshot: %s\nwindows: %s" % (path, desktop.describe_windows())
        except Exception as error:  # the evidence is a help, not the verdict
            seen = "no screenshot: %s" % error
        report.sections.append(("what was on the screen", seen))
        if desktop.program is not None:
            report.sections.append(("the program's messages", desktop.program.tail(10)))
        said = desktop.window_manager_said()
        if said is not None:
            report.sections.append(("what the window manager said of the focus", said))


# --- session services ----------------------------------------------------------------------------


class SessionBus:
    """A D-Bus session bus of its own, with a home folder for whatever runs on it. The home has a
    short path: IBus names its socket after it, and a socket's name has room for 107 bytes."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="tarnwick-bus-")
        done = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                              capture_output=True, env=dict(os.environ, HOME=self.home), timeout=WAIT)
        lines = done.stdout.decode().split()
        if done.returncode != 0 or len(lines) < 2:
            raise Failure("a session bus starts", done.stderr.decode(errors="replace"))
        self.address, self.pid = lines[0], int(lines[1])

    def close(self):
        try:
            os.kill(self.pid, 15)
        except ProcessLookupError:
            pass
        shutil.rmtree(self.home, ignore_errors=True)


@pytest.fixture(scope="session")
def locales():
    """The system locales the checks run the programs in, generated where they are missing."""
    why = system.make_locales()
    if why:
        pytest.fail(why, pytrace=False)
    return list(system.LOCALES)


def open_session_bus():
    if shutil.which("dbus-daemon") is None:
        pytest.fail("dbus-daemon is not installed", pytrace=False)
    return SessionBus()


@pytest.fixture
def session_bus():
    bus = open_session_bus()
    yield bus
    bus.close()


@pytest.fixture(scope="session")
def accessibility_bus():
    """One session bus for every check that reads the program through AT-SPI: the reader's library
    stays bound to the bus it first met. D-Bus starts the accessibility bus on it when asked."""
    bus = open_session_bus()
    yield bus
    bus.close()


@pytest.fixture
def clipboard_manager(desktop, tmp_path):
    """The desktop's clipboard manager (Xfce's on X11, clipman on Wayland), running for the check."""
    manager = desktop.clipboard_manager(str(tmp_path))
    yield manager
    manager.stop()


@pytest.fixture
def ibus(desktop, session_bus, tmp_path):
    """IBus on a session bus of its own, with the test engine (ibus_engine.py) as the input method:
    F8 commits the text in a file, as a Chinese input method commits the characters picked from its
    candidates."""
    for tool in ("ibus-daemon", "ibus"):
        if shutil.which(tool) is None:
            pytest.fail("the input-method checks need %s" % tool, pytrace=False)
    env = dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=session_bus.address, HOME=session_bus.home)
    daemon = subprocess.Popen(["ibus-daemon", "--panel=disable", "--emoji-extension=disable"], env=env,
                              stdout=subprocess.DEVNULL, stderr=open(tmp_path / "ibus-daemon.log", "wb"))

    def address():
        done = subprocess.run(["ibus", "address"], env=env, capture_output=True, timeout=WAIT)
        text = done.stdout.decode().strip()
        return text if text.startswith("unix:") else None

    env["IBUS_ADDRESS"] = wait_until(address, "the IBus daemon starts")
    text_file = tmp_path / "ibus-text"
    text_file.write_text("")
    log = tmp_path / "ibus-engine.log"
    engine = subprocess.Popen(["/usr/bin/python3", str(HERE / "ibus_engine.py"), str(text_file)], env=env,
                              stdout=open(log, "wb"), stderr=subprocess.STDOUT)

    class InputMethod:
        environment = {key: env[key] for key in ("DBUS_SESSION_BUS_ADDRESS", "IBUS_ADDRESS", "HOME")}

        def said(self, line):
            return log.read_text().splitlines().count(line)

        def last_said(self, lines=8):
            return " | ".join(log.read_text().splitlines()[-lines:])

        def commit(self, text):
            """Has the engine commit text on the next F8."""
            text_file.write_text(text)

    wait_until(lambda: InputMethod().said("ready"), "the test input method turns on")
    yield InputMethod()
    engine.terminate()
    engine.wait()
    daemon.terminate()
    daemon.wait()


# fcitx5 as a Chinese desktop sets it up: Pinyin in the input method group, on in every field, and
# none of the add-ons that would reach the network or draw beyond the candidate list.
FCITX5_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
"""
FCITX5_CONFIG = """[Behavior]
ActiveByDefault=True
ShareInputState=All
"""
FCITX5_LEFT_OUT = ("cloudpinyin,notificationitem,notifications,kimpanel,clipboard,emoji,quickphrase,spell,unicode,"
                   "waylandim,xim,fcitx4frontend,ibusfrontend")


@pytest.fixture
def fcitx5(desktop, session_bus, tmp_path):
    """fcitx5 with its Pinyin engine on a session bus of its own, the program's input method through
    Qt's fcitx plugin (fcitx5-frontend-qt6); its candidate list is the desktop's window, not the
    program's."""
    for tool in ("fcitx5", "fcitx5-remote", "dbus-send"):
        if shutil.which(tool) is None:
            pytest.fail("the Pinyin checks need %s (fcitx5, fcitx5-chinese-addons)" % tool, pytrace=False)
    home = tmp_path / "fcitx5-home"
    config = home / ".config" / "fcitx5"
    config.mkdir(parents=True)
    (config / "profile").write_text(FCITX5_PROFILE)
    (config / "config").write_text(FCITX5_CONFIG)
    env = dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=session_bus.address, HOME=str(home),
               XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local" / "share"))
    daemon = subprocess.Popen(["fcitx5", "--disable=%s" % FCITX5_LEFT_OUT], env=env, start_new_session=True,
                              stdout=open(tmp_path / "fcitx5.log", "wb"), stderr=subprocess.STDOUT)

    def state():
        done = subprocess.run(["fcitx5-remote"], env=env, capture_output=True, text=True, timeout=WAIT)
        return done.stdout.strip() if done.returncode == 0 else None

    def owns_its_name():
        """Whether the daemon started here has its name on the bus. Asked of the bus itself: a call
        to the name before that would have D-Bus start an fcitx5 of its own, without the profile."""
        if daemon.poll() is not None:
            raise Failure("fcitx5 runs", "it ended with %s" % daemon.returncode,
                          (tmp_path / "fcitx5.log").read_text(errors="replace")[-500:])
        done = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                               "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.fcitx.Fcitx5"],
                              env=env, capture_output=True, text=True, timeout=WAIT)
        return "boolean true" in done.stdout

    def debug_info():
        """fcitx5's account of its input contexts: one line each, with its program, capabilities
        and focus."""
        done = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.fcitx.Fcitx5", "/controller",
                               "org.fcitx.Fcitx.Controller1.DebugInfo"], env=env, capture_output=True, text=True,
                              timeout=WAIT)
        if done.returncode != 0:
            raise Failure("fcitx5 tells its input contexts", done.stderr.strip())
        return done.stdout

    wait_until(owns_its_name, "fcitx5 takes its name on the session bus")
    desktop.desktop_titles.add("Fcitx5 Input Window")

    class InputMethod:
        environment = {key: env[key] for key in ("DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_CONFIG_HOME")}

        @staticmethod
        def active():
            """Whether the focused field's input method is on: Pinyin takes the keys."""
            return state() == "2"

        @staticmethod
        def left_out():
            """Whether the program has told fcitx5 that its focused control takes no input method
            (a button): the Disable capability, 1 << 40, of its focused input context."""
            caps = [int(found, 16) for found in re.findall(r"program:tarnwick \S+ cap:([0-9a-f]+) focus:1", debug_info())]
            return len(caps) == 1 and bool(caps[0] & (1 << 40))

        @staticmethod
        def contexts():
            """How many input contexts the program has with fcitx5: Qt's plugin makes one for each
            window as it first takes the keyboard, and until then the window's keys reach no input
            method."""
            return debug_info().count("program:tarnwick ")

    yield InputMethod()
    os.killpg(daemon.pid, 15)
    daemon.wait()

