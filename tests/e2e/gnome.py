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
import threading
import time

from accessible import AccessibleDesktop
from desktop import WAIT, Failure, TimedOut, wait_until
from runs import ABILITIES
from wayland import CompositorProcess, session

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


class Mutter(CompositorProcess):
    """mutter as GNOME's Wayland compositor, headless, with one remote-desktop session that gives
    the keys and holds the desktop's side of the clipboard."""

    def __init__(self, work, bus_address, size="1280x1024"):
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        self.work = work
        self.runtime, self.home, self.env = session(work, "tarnwick-gn-")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus_address
        # GNOME's settings as they ship (its keyboard shortcuts among them) but one: the keyboard
        # does not repeat. The drive's keys are strokes, and on a busy machine mutter may hand the
        # program a key's release more than the half second after its press that starts a repeat.
        settings = os.path.join(self.home, ".config", "glib-2.0", "settings")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "keyfile"), "w") as keyfile:
            keyfile.write("[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n")
        self.start_compositor("mutter", ["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor", size,
                                         "--wayland-display=%s" % DISPLAY],
                              dict(self.env, GSETTINGS_BACKEND="keyfile"), os.path.join(work, "mutter.log"))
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
        self.stop_compositor()


class GnomeDesktop(AccessibleDesktop):
    abilities = ABILITIES["gnome"]
    name = "gnome"

    def __init__(self, shots, work, mutter, program):
        super().__init__(shots, work, mutter, program)
        self.mutter = mutter

    def start(self, env=None):
        super().start(env)
        if not self.mutter.keyboard_ready:
            self.await_keyboard()

    def await_keyboard(self):
        """mutter adds the session's keyboard to its seat a moment after the session starts, and
        keys given before that reach nobody. Once in a run, with the program just started: a key
        is typed into Text1 until Text1 shows it (read through AT-SPI), and Text1 is then given
        back what it held."""
        before = self.wait(self.focused_text, "Text1 can be read through AT-SPI")

        def typed():
            self.type_text("x")
            try:
                wait_until(lambda: self.focused_text() != before, "Text1 shows the key", timeout=1)
                return True
            except TimedOut:
                return False

        self.wait(typed, "the remote keyboard's keys reach the program")
        self.keys("ctrl+a", "BackSpace")
        self.type_text(before)
        self.wait(lambda: self.focused_text() == before, "Text1 holds what it held again")
        self.mutter.keyboard_ready = True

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

    def screenshot(self, path):
        raise NotImplementedError("mutter without GNOME Shell or PipeWire offers no screenshot")


class MutterKeepsTheClipboard:
    """mutter's own clipboard manager, always on: it has a text as soon as the text is on the
    clipboard."""

    def __init__(self, desktop):
        self.desktop = desktop

    def has_taken(self, text):
        return self.desktop.clipboard_get() == text

    def stop(self):
        pass
