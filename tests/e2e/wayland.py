"""The Qt program natively on Wayland: a headless sway (pixman renderer, no Xwayland), keys from a
virtual keyboard of the compositor's (helpers/wayland_keys.c), the clipboard read and written by
wl-paste and wl-copy, the windows read from the compositor (swaymsg) and photographed (grim).

sway refuses to run as root: as root, the compositor, the program and the tools run as an
unprivileged user made for the tests (tarnwick-test)."""

import glob
import json
import os
import pwd
import select
import shutil
import subprocess
import tempfile

import expected
from desktop import WAIT, Desktop, Failure, Program, wait_until

TEST_USER = "tarnwick-test"


class Sway:
    def __init__(self, work, keyboard, scale=None):
        self.work = work
        self.user = None
        if os.geteuid() == 0:
            try:
                pwd.getpwnam(TEST_USER)
            except KeyError:
                subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", TEST_USER],
                               check=True)
            self.user = TEST_USER
            os.chmod(work, 0o755)
        # As the test user alone: groups too, or sway refuses, as it could take root back.
        self.as_user = {"user": self.user, "group": pwd.getpwnam(self.user).pw_gid, "extra_groups": []} if self.user else {}
        # A runtime folder with a short path: sway's socket is named after it, and a socket's
        # name has room for 107 bytes.
        self.runtime = tempfile.mkdtemp(prefix="tarnwick-wl-")
        self.home = os.path.join(work, "home")
        for folder in (self.runtime, self.home):
            os.makedirs(folder, mode=0o700, exist_ok=True)
            if self.user:
                os.chown(folder, pwd.getpwnam(self.user).pw_uid, -1)
        config = os.path.join(work, "sway.conf")
        with open(config, "w") as file:
            file.write("output HEADLESS-1 resolution 1280x1024 position 0 0%s\n" % (" scale %s" % scale if scale else ""))
            file.write("xwayland disable\ndefault_border normal\n")
            file.write('for_window [app_id="%s"] floating enable\n' % expected.APP_ID)
        os.chmod(config, 0o644)
        self.env = {"PATH": os.environ["PATH"], "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
                    "LANG": "C.UTF-8"}
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.compositor = subprocess.Popen(
            ["sway", "-c", config], env=dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                                             WLR_LIBINPUT_NO_DEVICES="1"),
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "sway.log"), "wb"), **self.as_user)
        socket = wait_until(lambda: glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock")), "sway starts")[0]
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, "wayland-1")), "sway's Wayland socket")
        self.env.update(WAYLAND_DISPLAY="wayland-1", SWAYSOCK=socket)
        self.keyboard = subprocess.Popen([keyboard], env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         **self.as_user)
        self.press("key Shift_L")  # makes it the seat's keyboard

    def run(self, *argv, **kwargs):
        return subprocess.run(list(argv), env=self.env, timeout=WAIT, **self.as_user, **kwargs)

    def press(self, command):
        """One command to the virtual keyboard; returns once the compositor has the keys."""
        self.keyboard.stdin.write(command.encode() + b"\n")
        self.keyboard.stdin.flush()
        ready, _, _ = select.select([self.keyboard.stdout], [], [], WAIT)
        answer = self.keyboard.stdout.readline().decode().strip() if ready else "no answer"
        if answer != "ok":
            raise Failure("the virtual keyboard presses %s" % command, answer)

    def tree(self):
        """The compositor's windows: dicts with title, app_id, rect (x, y, width, height), focused."""
        done = self.run("swaymsg", "-t", "get_tree", "-r", capture_output=True)
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("name") is not None and not node.get("nodes"):
                r = node["window_rect"]
                outer = node["rect"]
                found.append({"title": node["name"], "app_id": node.get("app_id"), "focused": node.get("focused"),
                              "rect": (outer["x"] + r["x"], outer["y"] + r["y"], r["width"], r["height"])})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(done.stdout))
        return found

    def close(self):
        self.keyboard.stdin.close()
        self.keyboard.wait(10)
        self.compositor.terminate()
        self.compositor.wait(10)
        shutil.rmtree(self.runtime, ignore_errors=True)


class WaylandDesktop(Desktop):
    abilities = frozenset({"wayland"})
    name = "wayland"

    def __init__(self, shots, work, sway, program):
        super().__init__(shots)
        self.work = work
        self.sway = sway
        self.program_path = program
        self.copier = None

    def launch(self, env):
        return Program([self.program_path], dict(self.sway.env, QT_QPA_PLATFORM="wayland", **env),
                       os.path.join(self.work, "program.log"), self.sway.as_user)

    def windows(self):
        return [(window["title"], bool(window["focused"])) for window in self.sway.tree()]

    def window(self, title):
        return next((window for window in self.sway.tree() if window["title"] == title), None)

    def main_geometry(self):
        return self.window(expected.CAPTION)["rect"]

    def keys(self, *names):
        for name in names:
            if name.startswith("ctrl+"):
                self.sway.press("ctrl " + name[5:])
            else:
                self.sway.press("key " + name)

    def type_text(self, text):
        self.sway.press("text " + text)

    def clipboard_get(self):
        try:
            done = self.sway.run("wl-paste", "--no-newline", capture_output=True)
        except subprocess.TimeoutExpired:
            raise Failure("the Wayland clipboard can be read", "wl-paste did not answer")
        if done.returncode != 0:
            return None
        return done.stdout.decode("utf-8", "surrogateescape")

    def clipboard_set(self, text):
        if self.copier is not None and self.copier.poll() is None:
            self.copier.terminate()
            self.copier.wait()
        self.copier = subprocess.Popen(["wl-copy", "--foreground"], env=self.sway.env, **self.sway.as_user,
                                       stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.copier.stdin.write(text.encode("utf-8", "surrogatepass"))
        self.copier.stdin.close()
        self.clipboard_is(text, "another program puts %s on the clipboard" % ascii(text[:40]))

    def clipboard_held(self):
        # wl-copy serves the clipboard until another client takes it, and then ends.
        return self.copier is not None and self.copier.poll() is None

    def close_by_frame(self, title):
        """What a window's close button asks of the compositor: to close the window."""
        self.sway.run("swaymsg", '[title="^%s$"] kill' % title, capture_output=True)

    def screenshot(self, path):
        if self.sway.user:
            os.chown(os.path.dirname(path), pwd.getpwnam(self.sway.user).pw_uid, -1)
        self.sway.run("grim", path, check=True)

    def close(self):
        self.end_program()
        if self.copier is not None and self.copier.poll() is None:
            self.copier.terminate()
            self.copier.wait()
