"""The Qt program natively on Wayland: a headless sway (pixman renderer, no Xwayland), keys from a
virtual keyboard of the compositor's (helpers/wayland_keys.c), the clipboard read and written by
wl-paste and wl-copy, the windows read from the compositor (swaymsg) and photographed (grim).

sway refuses to run as root, and what shares a session with the program (its session bus, IBus,
the accessibility bus, a clipboard manager) must run as the program's user. So the whole Wayland
run runs as an unprivileged user, as a desktop session does (as_test_user.py starts it so)."""

import glob
import json
import os
import select
import shutil
import subprocess
import tempfile

import expected
from desktop import WAIT, Desktop, Failure, Program, wait_until
from runs import ABILITIES
from x11 import ClipboardManager


def session(work, prefix):
    """What a desktop session gives its programs: a runtime folder with a short path (a Wayland
    socket is named after it, and a socket's name has room for 107 bytes), a home in work, the
    locale, and the sanitizers' options of the run. Returns (runtime, home, environment)."""
    runtime = tempfile.mkdtemp(prefix=prefix)
    home = os.path.join(work, "home")
    os.makedirs(home, mode=0o700, exist_ok=True)
    env = {"PATH": os.environ["PATH"], "HOME": home, "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    return runtime, home, env


class CompositorProcess:
    """A compositor run for the session, what it says kept in a log of the run's."""

    def start_compositor(self, name, argv, env, log_path):
        self.compositor_name, self.log_path = name, log_path
        self.compositor = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=open(log_path, "wb"),
                                           start_new_session=True)

    def running(self):
        if self.compositor.poll() is not None:
            raise Failure("%s runs" % self.compositor_name, "it ended with %s" % self.compositor.returncode,
                          self.said())
        return True

    def said(self, lines=15):
        with open(self.log_path, "rb") as log:
            return b"\n".join(log.read().splitlines()[-lines:]).decode("utf-8", "replace")

    def stop_compositor(self):
        """Ends the compositor and removes the session's runtime folder."""
        self.compositor.terminate()
        try:
            self.compositor.wait(10)
        except subprocess.TimeoutExpired:
            self.compositor.kill()
            self.compositor.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Keyboard:
    """The drive's virtual keyboard (helpers/wayland_keys.c), one for the compositor's session."""

    def __init__(self, path, env):
        self.path, self.env = path, env
        self.process = subprocess.Popen([path], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def press(self, command):
        """One command to the virtual keyboard; returns once the compositor has the keys."""
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        ready, _, _ = select.select([self.process.stdout], [], [], WAIT)
        answer = self.process.stdout.readline().decode().strip() if ready else "no answer"
        if answer != "ok":
            raise Failure("the virtual keyboard presses %s" % command, answer)

    def paste(self):
        """The clipboard's text as a client without a window reads it; None when nobody holds it."""
        try:
            done = subprocess.run([self.path, "--paste"], env=self.env, capture_output=True, timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("the clipboard can be read", "the reader did not answer within %g s" % WAIT)
        if done.returncode == 3:
            return None
        if done.returncode != 0:
            raise Failure("the clipboard can be read", done.stderr.decode(errors="replace").strip())
        return done.stdout.decode("utf-8", "surrogateescape")

    def keys(self, *names):
        """Keys as Desktop.keys names them."""
        for name in names:
            if name == "shift+Tab":
                self.press("key ISO_Left_Tab")  # Tab's shifted keysym: the keyboard holds Shift
            elif name.startswith(("ctrl+", "alt+")):
                self.press(name.replace("+", " ", 1))
            else:
                self.press("key " + name)

    def close(self):
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass  # it has ended already, and said why to the check that met it
        self.process.wait(10)


class Sway(CompositorProcess):
    def __init__(self, work, keyboard, scale=None):
        if os.geteuid() == 0:
            raise Failure("the Wayland desktop starts", "sway refuses to run as root: start the run through "
                                                        "tests/e2e/as_test_user.py, as CTest does")
        self.work = work
        self.runtime, self.home, self.env = session(work, "tarnwick-wl-")
        config = os.path.join(work, "sway.conf")
        with open(config, "w") as file:
            file.write("output HEADLESS-1 resolution 1280x1024 position 0 0%s\n" % (" scale %s" % scale if scale else ""))
            file.write("xwayland disable\ndefault_border normal\n")
            file.write('for_window [app_id="%s"] floating enable\n' % expected.APP_ID)
        self.start_compositor("sway", ["sway", "-c", config],
                              dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1"),
                              os.path.join(work, "sway.log"))
        socket = wait_until(lambda: self.running() and glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock")),
                            "sway starts")[0]
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, "wayland-1")), "sway's Wayland socket")
        self.env.update(WAYLAND_DISPLAY="wayland-1", SWAYSOCK=socket)
        self.keyboard = Keyboard(keyboard, self.env)
        self.keyboard.press("key Shift_L")  # makes it the seat's keyboard

    def run(self, *argv, **kwargs):
        return subprocess.run(list(argv), env=self.env, timeout=WAIT, **kwargs)

    def tree(self):
        """The compositor's windows: dicts with title (None if untitled), app_id, rect (x, y, width,
        height), focused."""
        done = self.run("swaymsg", "-t", "get_tree", "-r", capture_output=True)
        if done.returncode != 0:
            raise Failure("sway tells its windows", done.stderr.decode(errors="replace"))
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and not node.get("nodes") and "pid" in node:
                r = node["window_rect"]
                outer = node["rect"]
                found.append({"title": node.get("name"), "app_id": node.get("app_id"), "focused": node.get("focused"),
                              "rect": (outer["x"] + r["x"], outer["y"] + r["y"], r["width"], r["height"])})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(done.stdout))
        return found

    def close(self):
        try:
            self.keyboard.close()
        finally:
            self.stop_compositor()


class WlClipboard:
    """The clipboard as another client of the compositor reads and fills it: wl-paste and wl-copy
    (through the compositor's data-control protocol). The desktop's session env is self.session_env."""

    copier = None

    def clipboard_get(self):
        try:
            done = subprocess.run(["wl-paste", "--no-newline"], env=self.session_env, capture_output=True,
                                  timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("the Wayland clipboard can be read", "wl-paste did not answer within %g s" % WAIT)
        if done.returncode != 0:
            said = done.stderr.decode(errors="replace").strip()
            if said == "No selection":
                return None  # nobody offers anything on the clipboard
            raise Failure("the Wayland clipboard can be read", "wl-paste: %s" % said)
        return done.stdout.decode("utf-8", "surrogateescape")

    def clipboard_set(self, text):
        self.end_clipboard_copier()
        self.copier = subprocess.Popen(["wl-copy", "--foreground"], env=self.session_env, stdin=subprocess.PIPE,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.copier.stdin.write(text.encode("utf-8", "surrogatepass"))
        self.copier.stdin.close()
        self.clipboard_is(text, "another program puts %s on the clipboard" % ascii(text[:40]))

    def clipboard_held(self):
        # wl-copy serves the clipboard until another client takes it, and then ends.
        return self.copier is not None and self.copier.poll() is None

    def primary_tools(self):
        return (["wl-copy", "--primary", "--foreground"], ["wl-paste", "--primary", "--no-newline"],
                self.session_env)

    def end_clipboard_copier(self):
        if self.copier is not None and self.copier.poll() is None:
            self.copier.terminate()
            self.copier.wait()

    def end_copier(self):
        self.end_clipboard_copier()
        self.end_primary_server()


class WaylandDesktop(WlClipboard, Desktop):
    abilities = ABILITIES["wayland"]
    name = "wayland"

    def __init__(self, shots, work, sway, program):
        super().__init__(shots)
        self.work = work
        self.sway = sway
        self.program_path = program
        self.session_env = sway.env
        self.env = dict(sway.env, QT_QPA_PLATFORM="wayland")

    def launch(self, env):
        return Program([self.program_path], dict(self.env, **env), os.path.join(self.work, "program.log"))

    def windows(self):
        return [(window["title"], bool(window["focused"])) for window in self.sway.tree()]

    def window(self, title):
        return next((window for window in self.sway.tree() if window["title"] == title), None)

    def main_geometry(self):
        return self.window(expected.CAPTION)["rect"]

    def keys(self, *names):
        self.sway.keyboard.keys(*names)

    def type_text(self, text):
        self.sway.keyboard.press("text " + text)

    def clipboard_manager(self, work):
        """clipman, the clipboard manager of wlroots desktops: wl-paste hands it every text copied;
        when the program that served the clipboard ends, it serves the last text itself."""
        for tool in ("clipman", "wl-paste"):
            if shutil.which(tool) is None:
                raise Failure("the clipboard manager can start", "%s is not installed" % tool)
        history = os.path.join(work, "clipman.json")

        def recorded(text):
            """Whether clipman has recorded text, the last it serves: it records each text copied
            as it is copied, while its owner still runs."""
            try:
                with open(history, encoding="utf-8") as file:
                    items = json.load(file)
            except (OSError, ValueError):
                return False
            return bool(items) and items[-1] == text

        manager = ClipboardManager(["wl-paste", "--type", "text", "--watch", "clipman", "store",
                                    "--histpath=%s" % history], self.sway.env, os.path.join(work, "clipman.log"),
                                   lambda: manager.process.poll() is None, recorded)
        # Up once it has recorded what stands on the clipboard: a text of the test's own.
        self.clipboard_set("the clipboard manager is up")
        wait_until(lambda: recorded("the clipboard manager is up"), "the clipboard manager (clipman) records the clipboard")
        return manager

    def close_by_frame(self, title):
        """What a window's close button asks of the compositor: to close the window."""
        done = self.sway.run("swaymsg", '[title="^%s$"] kill' % title, capture_output=True)
        if done.returncode != 0:
            raise Failure("sway closes the window titled %s" % title, done.stdout.decode(errors="replace"))

    def screenshot(self, path):
        self.sway.run("grim", path, check=True)

    def capture(self, path, x, y, width, height):
        """A rectangle of the compositor's layout, in logical pixels, at the output's own pixels."""
        self.sway.run("grim", "-g", "%d,%d %dx%d" % (x, y, width, height), path, check=True)

    def close(self):
        self.end_program()
        self.end_copier()
