"""The Qt program natively on GNOME's compositor: mutter, headless, with a virtual monitor, on the
run's session bus, as GNOME runs it on Wayland (the program draws its own frame there).

Without GNOME Shell mutter has no window list to ask and no screenshot, and without PipeWire no
screen cast; what it has, the harness uses as GNOME's own tools do:
- keys through its remote-desktop interface (org.gnome.Mutter.RemoteDesktop, the one GNOME's
  remote desktop gives keys by), pressed by keysym as a remote keyboard presses them;
- the clipboard through the same session, as another client of the desktop reads and fills it;
- closing a window by the compositor's own shortcut, Alt+F4;
- the program's windows, their titles and which one is active, as a screen reader has them, over
  AT-SPI, on the same session bus.

mutter refuses nothing as root, but the whole run shares one unprivileged user with the Wayland run
(as_test_user.py), as a desktop session does."""

import ctypes
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import expected
from desktop import WAIT, Desktop, Failure, Program, TimedOut, wait_until
from runs import ABILITIES

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
TEXT = "text/plain;charset=utf-8"
DISPLAY = "wayland-gnome"

_xkb = ctypes.CDLL("libxkbcommon.so.0")
_xkb.xkb_keysym_from_name.restype = ctypes.c_uint32
_xkb.xkb_keysym_from_name.argtypes = [ctypes.c_char_p, ctypes.c_int]


def keysym(name):
    value = _xkb.xkb_keysym_from_name(name.encode(), 0)
    if value == 0:
        raise Failure("a key named %s" % name, "xkbcommon knows no keysym of that name")
    return value


class Mutter:
    """mutter as GNOME's Wayland compositor, headless, with one remote-desktop session that gives
    the keys and holds the desktop's side of the clipboard."""

    def __init__(self, work, bus_address, size="1280x1024"):
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        self.work = work
        # A runtime folder with a short path: the Wayland socket is named after it.
        self.runtime = tempfile.mkdtemp(prefix="tarnwick-gn-")
        self.home = os.path.join(work, "home")
        os.makedirs(self.home, mode=0o700, exist_ok=True)
        self.env = {"PATH": os.environ["PATH"], "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
                    "LANG": "C.UTF-8", "DBUS_SESSION_BUS_ADDRESS": bus_address}
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.log_path = os.path.join(work, "mutter.log")
        # GNOME's settings as they ship (its keyboard shortcuts among them) but one: the keyboard
        # does not repeat. The drive's keys are strokes, and on a busy machine mutter may hand the
        # program a key's release more than the half second after its press that starts a repeat.
        settings = os.path.join(self.home, ".config", "glib-2.0", "settings")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "keyfile"), "w") as keyfile:
            keyfile.write("[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n")
        self.compositor = subprocess.Popen(
            ["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor", size,
             "--wayland-display=%s" % DISPLAY], env=dict(self.env, GSETTINGS_BACKEND="keyfile"),
            stdout=subprocess.DEVNULL, stderr=open(self.log_path, "wb"), start_new_session=True)
        self.env["WAYLAND_DISPLAY"] = DISPLAY
        self.bus = Gio.DBusConnection.new_for_address_sync(
            bus_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        wait_until(lambda: self.running() and self.has_owner(SERVICE), "mutter offers its remote-desktop interface")
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, DISPLAY)), "mutter's Wayland socket")

        # The session's signals (the clipboard's owner changed; a client asks for the text the
        # session holds) are handled on a thread of their own, so that a read the harness makes
        # of its own text can be served while it waits.
        self.owner_lock = threading.Lock()
        self.session_owns = False  # the session holds the clipboard
        self.offered = None  # the text the session offers while it holds it
        self.anyone_owns = False  # somebody holds the clipboard
        self.owner_changes = 0
        self.keyboard_ready = False
        self.session = self.call(SERVICE, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                                 "CreateSession").unpack()[0]
        ready = threading.Event()
        self.context = GLib.MainContext()
        self.loop = GLib.MainLoop(self.context)
        self.thread = threading.Thread(target=self.serve, args=(ready,), daemon=True)
        self.thread.start()
        ready.wait(WAIT)
        self.session_call("Start")
        self.session_call("EnableClipboard", GLib.Variant("(a{sv})", ({},)))

    def running(self):
        if self.compositor.poll() is not None:
            raise Failure("mutter runs", "it ended with %s" % self.compositor.returncode, self.said())
        return True

    def said(self, lines=15):
        with open(self.log_path, "rb") as log:
            return b"\n".join(log.read().splitlines()[-lines:]).decode("utf-8", "replace")

    def has_owner(self, name):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                         self.GLib.Variant("(s)", (name,))).unpack()[0]

    def call(self, destination, path, interface, method, args=None, fds=None):
        try:
            if fds is None:
                return self.bus.call_sync(destination, path, interface, method, args, None,
                                          self.Gio.DBusCallFlags.NONE, WAIT * 1000, None)
            return self.bus.call_with_unix_fd_list_sync(destination, path, interface, method, args, None,
                                                        self.Gio.DBusCallFlags.NONE, WAIT * 1000, fds, None)
        except self.GLib.Error as error:
            raise Failure("mutter answers %s.%s" % (interface, method), error.message)

    def session_call(self, method, args=None, fds=None):
        return self.call(SERVICE, self.session, SESSION, method, args, fds)

    def serve(self, ready):
        self.context.push_thread_default()
        self.bus.signal_subscribe(SERVICE, SESSION, None, self.session, None, self.Gio.DBusSignalFlags.NONE,
                                  self.on_signal)
        ready.set()
        self.loop.run()
        self.context.pop_thread_default()

    def on_signal(self, _bus, _sender, _path, _interface, name, parameters):
        if name == "SelectionOwnerChanged":
            options = parameters.unpack()[0]
            with self.owner_lock:
                self.session_owns = bool(options.get("session-is-owner", False))
                self.anyone_owns = self.session_owns or bool(options.get("mime-types"))
                if not self.session_owns:
                    self.offered = None
                self.owner_changes += 1
        elif name == "SelectionTransfer":
            mime, serial = parameters.unpack()
            with self.owner_lock:
                offered = self.offered
            try:
                reply, fds = self.session_call("SelectionWrite", self.GLib.Variant("(u)", (serial,)),
                                               self.Gio.UnixFDList())
                fd = fds.get(reply.unpack()[0])
                os.set_blocking(fd, True)
                with os.fdopen(fd, "wb") as out:
                    out.write((offered or "").encode("utf-8", "surrogatepass"))
                done = offered is not None
            except (Failure, OSError):
                done = False
            try:
                self.session_call("SelectionWriteDone", self.GLib.Variant("(ub)", (serial, done)))
            except Failure:
                pass

    def stroke(self, events):
        """Presses and releases keys in one go, events (keysym, pressed) in order: all but the last
        are sent without waiting for mutter's answer, the last is waited for. mutter handles
        them in order and at once, so no key stays down long enough to repeat (the program
        repeats a key held half a second), however busy the machine is between two calls."""
        for value, pressed in events[:-1]:
            message = self.Gio.DBusMessage.new_method_call(SERVICE, self.session, SESSION, "NotifyKeyboardKeysym")
            message.set_body(self.GLib.Variant("(ub)", (value, pressed)))
            message.set_flags(self.Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
            self.bus.send_message(message, self.Gio.DBusSendMessageFlags.NONE)
        value, pressed = events[-1]
        self.session_call("NotifyKeyboardKeysym", self.GLib.Variant("(ub)", (value, pressed)))

    def offer(self, text):
        """The session takes the clipboard with text, as a remote desktop's client copies."""
        with self.owner_lock:
            self.offered = text
            changes = self.owner_changes
        self.session_call("SetSelection", self.GLib.Variant("(a{sv})", ({
            "mime-types": self.GLib.Variant("as", [TEXT, "text/plain", "UTF8_STRING", "STRING", "TEXT"])},)))
        wait_until(lambda: self.owner_changes > changes and self.session_owns, "mutter gives the session the clipboard")

    def holds_offer(self):
        with self.owner_lock:
            return self.session_owns

    def read(self):
        """The clipboard's text, read through the session; None when nobody holds the clipboard."""
        with self.owner_lock:
            if not self.anyone_owns:
                return None
            if self.session_owns:
                return self.offered  # mutter serves it from the session, which may not read its own
        # mutter ends its side of a read a moment after the reader has had the whole text, and
        # refuses another read until then: that refusal is waited out, any other is a failure.
        deadline = time.monotonic() + WAIT
        while True:
            try:
                reply, fds = self.bus.call_with_unix_fd_list_sync(
                    SERVICE, self.session, SESSION, "SelectionRead", self.GLib.Variant("(s)", (TEXT,)), None,
                    self.Gio.DBusCallFlags.NONE, WAIT * 1000, self.Gio.UnixFDList(), None)
                break
            except self.GLib.Error as error:
                if "Tried to read in parallel" not in error.message or time.monotonic() > deadline:
                    raise Failure("mutter answers %s.SelectionRead" % SESSION, error.message)
                time.sleep(0.02)
        fd = fds.get(reply.unpack()[0])
        os.set_blocking(fd, True)  # mutter hands it over non-blocking; the text comes when the owner sends it
        data = b""
        with os.fdopen(fd, "rb") as source:
            while True:
                chunk = source.read(65536)
                if not chunk:
                    break
                data += chunk
        return data.decode("utf-8", "surrogateescape")

    def close(self):
        try:
            self.session_call("Stop")
        except Failure:
            pass
        self.loop.quit()
        self.thread.join(WAIT)
        self.compositor.terminate()
        try:
            self.compositor.wait(10)
        except subprocess.TimeoutExpired:
            self.compositor.kill()
            self.compositor.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


class GnomeDesktop(Desktop):
    abilities = ABILITIES["gnome"]
    name = "gnome"

    def __init__(self, shots, work, mutter, program):
        super().__init__(shots)
        self.work = work
        self.mutter = mutter
        self.program_path = program
        # The program's accessibility bridge on, as GNOME turns it on for its screen reader: the
        # harness reads the program's windows through it.
        self.env = dict(mutter.env, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = mutter.env["DBUS_SESSION_BUS_ADDRESS"]
        import pyatspi
        self.pyatspi = pyatspi
        self.last_windows = []

    def launch(self, env):
        # The protocol as the program hears it (the keyboard's focus and keys, the window's
        # states), for a failure's report: mutter says nothing of its own focus.
        return Program([self.program_path], dict(dict(self.env, WAYLAND_DEBUG="1"), **env),
                       os.path.join(self.work, "program.log"))

    def window_manager_said(self, lines=16):
        """What the program last heard of the keyboard from mutter (its keyboard focus, keys, the
        window's states), and which control AT-SPI says has the focus."""
        if self.program is None:
            return None
        with open(self.program.log_path, "rb") as log:
            heard = [line for line in log.read().decode("utf-8", "replace").splitlines()
                     if "wl_keyboard@" in line or re.search(r"xdg_toplevel@\d+\.configure", line)]
        try:
            app = self.application()
            focused = [self.focused_node(app.getChildAtIndex(i)) for i in range(app.childCount)] if app else []
            focused = ["%s (%s)" % (node.name, node.getRoleName()) for node in focused if node is not None]
        except Exception as error:  # a help for the report, never its verdict
            focused = ["unknown: %s" % error]
        return "\n".join(heard[-lines:] + ["focused control: %s" % (", ".join(focused) or "none")])

    def start(self, env=None):
        super().start(env)
        if not self.mutter.keyboard_ready:
            self.await_keyboard()

    def await_keyboard(self):
        """mutter adds the session's keyboard to its seat a moment after the session starts, and
        keys given before that reach nobody. Once in a run, with the program just started: a key
        is typed into Text1 until Text1 shows it (read through AT-SPI), and Text1 is then given
        back what it held."""
        from gi.repository import GLib

        def text1():
            try:
                window = self.application().getChildAtIndex(0)
                found = self.focused_node(window)
                return found.queryText().getText(0, -1) if found is not None else None
            except (AttributeError, GLib.Error):
                return None

        before = self.wait(text1, "Text1 can be read through AT-SPI")

        def typed():
            self.type_text("x")
            try:
                wait_until(lambda: text1() != before, "Text1 shows the key", timeout=1)
                return True
            except TimedOut:
                return False

        self.wait(typed, "the remote keyboard's keys reach the program")
        self.keys("ctrl+a", "BackSpace")
        self.type_text(before)
        self.wait(lambda: text1() == before, "Text1 holds what it held again")
        self.mutter.keyboard_ready = True

    def focused_node(self, node):
        if node.getState().contains(self.pyatspi.STATE_FOCUSED):
            return node
        for i in range(node.childCount):
            found = self.focused_node(node.getChildAtIndex(i))
            if found is not None:
                return found
        return None

    def application(self):
        registry = self.pyatspi.Registry.getDesktop(0)
        for i in range(registry.childCount):
            child = registry.getChildAtIndex(i)
            if child is not None and child.name == "tarnwick" and self.program is not None \
                    and child.get_process_id() == self.program.process.pid:
                return child
        return None

    def windows(self):
        """The program's windows as AT-SPI has them: those showing, with their titles, and the
        active one. While the program is stopped they stand as they last were."""
        self.mutter.running()
        if self.program is None or not self.program.running():
            self.last_windows = []
            return []
        if self.program.paused:
            return self.last_windows
        from gi.repository import GLib
        # A window that opens or closes between the count of the program's windows and the read
        # of each leaves a gap, and a program that leaves the accessibility bus as it ends is gone
        # from under a read: the list is read again, a few times, before either is a failure.
        said = None
        for _ in range(5):
            try:
                app = self.application()
                children = [app.getChildAtIndex(i) for i in range(app.childCount)] if app is not None else []
                if None not in children:
                    found = []
                    for window in children:
                        state = window.getState()
                        if state.contains(self.pyatspi.STATE_SHOWING):
                            found.append((window.name or None, state.contains(self.pyatspi.STATE_ACTIVE)))
                    break
                said = "it gave no object for one of them"
            except GLib.Error as error:
                if not self.program.running():
                    return []
                said = error.message
            time.sleep(0.05)
        else:
            raise Failure("AT-SPI tells the program's windows", "%s, five times over" % said)
        self.last_windows = found
        return found

    def main_geometry(self):
        raise NotImplementedError("mutter tells no client where a window stands")

    def client_size(self):
        """The main window's size as the program gives it to AT-SPI: its client area (a Wayland
        client has no frame of the compositor's round it, and knows nothing of its place)."""
        app = self.application()
        window = next((app.getChildAtIndex(i) for i in range(app.childCount)
                       if app.getChildAtIndex(i).name == expected.CAPTION), None) if app is not None else None
        if window is None:
            raise Failure("AT-SPI has the window titled %s" % expected.CAPTION, "it has none")
        extents = window.queryComponent().getExtents(self.pyatspi.WINDOW_COORDS)
        return (extents.width, extents.height)

    def keys(self, *names):
        for name in names:
            held = []
            for prefix, modifier in (("ctrl+", "Control_L"), ("shift+", "Shift_L"), ("alt+", "Alt_L")):
                if name.startswith(prefix):
                    held, name = [keysym(modifier)], name[len(prefix):]
            key = keysym(name)
            self.mutter.stroke([(value, True) for value in held] + [(key, True), (key, False)]
                               + [(value, False) for value in reversed(held)])

    def type_text(self, text):
        for char in text:
            if not 32 <= ord(char) < 127:
                raise Failure("typing %r" % text, "only ASCII is typed key by key")
            # An ASCII character's keysym is its code; mutter adds Shift where the keymap needs it.
            self.mutter.stroke([(ord(char), True), (ord(char), False)])

    def clipboard_get(self):
        return self.mutter.read()

    def clipboard_set(self, text):
        self.mutter.offer(text)
        self.clipboard_is(text, "another program puts %s on the clipboard" % ascii(text[:40]))

    def clipboard_held(self):
        return self.mutter.holds_offer()

    def clipboard_manager(self, work):
        """GNOME's compositor is its own clipboard manager: it copies each text as it is copied,
        and serves the last one once the program that held it has gone."""
        return MutterKeepsTheClipboard(self)

    def close_by_frame(self, title):
        """GNOME's own way to close the active window: Alt+F4, handled by the compositor, which asks
        the window to close as a frame's close button does."""
        if self.focused_title() != title:
            raise Failure("closing the window titled %s" % title, "it is not the active window",
                          "windows: %s" % self.describe_windows())
        self.keys("alt+F4")

    def screenshot(self, path):
        raise NotImplementedError("mutter without GNOME Shell or PipeWire offers no screenshot")

    def close(self):
        self.end_program()


class MutterKeepsTheClipboard:
    """mutter's own clipboard manager, always on: it has a text as soon as the text is on the
    clipboard."""

    def __init__(self, desktop):
        self.desktop = desktop

    def has_taken(self, text):
        return self.desktop.clipboard_get() == text

    def stop(self):
        pass
