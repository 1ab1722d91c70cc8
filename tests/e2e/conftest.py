"""The end-to-end harness's fixtures: the desktop a run drives (--backend x11, wine or wayland) with
its display, Wine prefix or compositor, and the session services some checks need (a clipboard
manager, an input method, the accessibility bus). Each owns what it starts and ends it after.

A check that cannot run fails and says why: a missing tool is an error, never a skip. A check that
needs what a desktop does not have (a pointer on the Wayland drive) is left out of that desktop's
run, by its `needs` mark, and the run says so."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from desktop import WAIT, Desktop, Failure, wait_until  # noqa: E402

TOOLS = {
    "x11": ["Xvfb", "openbox", "xdotool", "xclip", "import"],
    "wine": ["Xvfb", "openbox", "xdotool", "xclip", "import", "wine", "wineserver"],
    "wayland": ["sway", "swaymsg", "wl-paste", "wl-copy", "grim"],
}


def pytest_addoption(parser):
    group = parser.getgroup("tarnwick")
    group.addoption("--backend", choices=sorted(TOOLS), required=True, help="the desktop to drive the program on")
    group.addoption("--program", required=True, help="the built program (tarnwick, or Tarnwick.exe for wine)")
    group.addoption("--shots", required=True, help="folder for the screenshots")
    group.addoption("--clipboard-tool", help="wine: the Windows clipboard tool (clipboard_tool.exe)")
    group.addoption("--prefix", help="wine: the Wine prefix to make")
    group.addoption("--windows-version", help="wine: the Windows version Wine reports (winxp, win7, win10)")
    group.addoption("--msaa-reader", help="wine: the Windows screen reader's view (msaa_reader.exe)")
    group.addoption("--keyboard", help="wayland: the virtual keyboard (wayland_keys)")


def pytest_configure(config):
    for mark in ("mouse", "keyboard", "pasted", "manager", "input_method", "screen_reader", "scaled", "compositor"):
        config.addinivalue_line("markers", "%s: a group of checks, selected with -m" % mark)
    config.addinivalue_line("markers", "needs(*abilities): what the desktop must have (pointer, qt, windows, x11, "
                                       "wayland)")


def backend_abilities(name):
    from wayland import WaylandDesktop
    from wine import WineDesktop
    from x11 import X11Desktop
    return {"x11": X11Desktop, "wine": WineDesktop, "wayland": WaylandDesktop}[name].abilities


def pytest_collection_modifyitems(config, items):
    abilities = backend_abilities(config.getoption("--backend"))
    kept, left_out = [], []
    for item in items:
        needs = set()
        for mark in item.iter_markers("needs"):
            needs.update(mark.args)
        (kept if needs <= abilities else left_out).append(item)
    if left_out:
        config.hook.pytest_deselected(items=left_out)
        items[:] = kept


@pytest.fixture(scope="session")
def backend(request):
    name = request.config.getoption("--backend")
    missing = [tool for tool in TOOLS[name] if shutil.which(tool) is None]
    if missing:
        pytest.fail("the %s desktop needs %s, which is not installed" % (name, ", ".join(missing)), pytrace=False)
    return name


@pytest.fixture(scope="session")
def shots(request):
    folder = Path(request.config.getoption("--shots"))
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    os.chmod(folder, 0o777)
    return folder


@pytest.fixture(scope="session")
def session_work(tmp_path_factory):
    # Open to the unprivileged user the Wayland drive runs the compositor as.
    os.chmod(tmp_path_factory.getbasetemp(), 0o755)
    work = tmp_path_factory.mktemp("session")
    os.chmod(work, 0o755)
    return work


@pytest.fixture(scope="session")
def x_display(backend, session_work):
    """A virtual X display at 96 dpi with a window manager on it, as desktops have."""
    from x11 import VirtualDisplay
    display = VirtualDisplay(str(session_work))
    display.start_window_manager()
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
def sway(request, backend, session_work):
    from wayland import Sway
    keyboard = request.config.getoption("--keyboard")
    if not keyboard or not os.access(keyboard, os.X_OK):
        pytest.fail("the Wayland drive needs its virtual keyboard (--keyboard), built from helpers/wayland_keys.c",
                    pytrace=False)
    compositor = Sway(str(session_work), keyboard)
    yield compositor
    compositor.close()


@pytest.fixture
def desktop(request, backend, shots, tmp_path):
    """The desktop with nothing of the program's on it yet; tests start the program themselves."""
    os.chmod(tmp_path, 0o755)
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
    else:
        from wayland import WaylandDesktop
        made = WaylandDesktop(shots, str(tmp_path), request.getfixturevalue("sway"), program)
    yield made
    made.close()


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
    """The system locales the checks run the programs in, generated where they are missing (as
    root: they go into the system's locale archive)."""
    wanted = {"zh_CN.UTF-8": "zh_CN", "en_US.UTF-8": "en_US"}
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().replace("-", "").split()
    for name, source in wanted.items():
        if name.lower().replace("-", "") in have:
            continue
        if shutil.which("localedef") is None or not os.path.isdir("/usr/share/i18n/locales"):
            pytest.fail("the locale %s is missing and cannot be made: the locales package is not installed" % name,
                        pytrace=False)
        done = subprocess.run(["localedef", "-i", source, "-c", "-f", "UTF-8", name], capture_output=True, text=True)
        if done.returncode != 0:
            pytest.fail("the locale %s could not be made: %s" % (name, done.stderr.strip()), pytrace=False)
    return list(wanted)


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
    """xfce4-clipman, Xfce's clipboard manager, with its own session bus and folders, in a process
    group of its own; up once it owns the CLIPBOARD_MANAGER selection."""
    if shutil.which("xfce4-clipman") is None or shutil.which("dbus-run-session") is None:
        pytest.fail("the clipboard manager checks need xfce4-clipman and dbus-run-session", pytrace=False)
    home = tmp_path / "manager"
    for folder in ("config", "cache", "data"):
        (home / folder).mkdir(parents=True, exist_ok=True)
    env = dict(desktop.env, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"), XDG_CACHE_HOME=str(home / "cache"),
               XDG_DATA_HOME=str(home / "data"))
    manager = subprocess.Popen(["dbus-run-session", "--", "xfce4-clipman"], env=env, start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=open(tmp_path / "manager.log", "wb"))

    class Manager:
        def stop(self):
            if manager.poll() is None:
                os.killpg(manager.pid, 15)
                manager.wait()
            wait_until(lambda: desktop.selection_owner("CLIPBOARD_MANAGER") == 0, "the clipboard manager stops")

    wait_until(lambda: desktop.selection_owner("CLIPBOARD_MANAGER") != 0, "the clipboard manager (xfce4-clipman) starts")
    handle = Manager()
    yield handle
    handle.stop()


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

        def commit(self, text):
            """Has the engine commit text on the next F8."""
            text_file.write_text(text)

    wait_until(lambda: InputMethod().said("ready"), "the test input method turns on")
    yield InputMethod()
    engine.terminate()
    engine.wait()
    daemon.terminate()
    daemon.wait()
