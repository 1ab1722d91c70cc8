"""Desktops on X11: a virtual display (Xvfb at 96 dpi), optionally a window manager on it, and the
Qt program on it as a Linux desktop runs it. Keys and clicks come from xdotool through XTEST, so
they go wherever the focus is, as a person's would; windows and the focus are read through
python-xlib; the clipboard is read and written by xclip, another program."""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from Xlib import X, Xatom, Xutil, display as xdisplay, error as xerror

import expected
from desktop import WAIT, Desktop, Failure, Program, Unexpected, wait_until
from runs import ABILITIES


# The window managers the X11 desktops run under, as desktops start them: openbox (LXDE, LXQt and
# many light desktops: it gives new windows the keyboard and stacks dialogs over the window they
# belong to; it says why it gives a window the keyboard or not), xfwm4 (Xfce; it keeps its settings
# through xfconf on the session bus) and metacity (GNOME Flashback; its settings through GSettings,
# here in memory). None composites.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable", "--debug", "--debug-focus"],
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"],
    "metacity": ["dbus-run-session", "--", "metacity", "--sm-disable", "--no-composite"],
}


class VirtualDisplay:
    """A virtual X display on a free display number: Xvfb, one screen; or, given monitors, the X.Org
    server with its dummy driver, whose outputs RandR lays out as those monitors of one virtual
    screen, as a desktop with two screens has them (Xvfb has a single output). -noreset: a server
    that resets when its last client leaves refuses connections for a moment."""

    def __init__(self, work, size="1280x1024", dpi=96, monitors=None):
        self.work = work
        log = os.path.join(work, "xserver.log")
        if monitors:
            width = max(x + w for x, _, w, _ in monitors)
            height = max(y + h for _, y, _, h in monitors)
            size = "%dx%d" % (width, height)
            argv = ["Xorg", "-config", self._xorg_config(width, height), "-configdir", self._empty_folder(),
                    "-logfile", os.path.join(work, "xorg.log"), "-novtswitch"]
        else:
            argv = ["Xvfb", "-screen", "0", "%sx24" % size]
        read, write = os.pipe()
        self.server = subprocess.Popen(argv + ["-displayfd", str(write), "-dpi", str(dpi), "-nolisten", "tcp", "-noreset"],
                                       pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=open(log, "wb"))
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("%s did not start: %s" % (argv[0], open(log).read()[-500:]))
        self.name = ":" + number.decode()
        self.env = {"DISPLAY": self.name}
        self.x = wait_until(self._connect, "the virtual display answers")
        self.window_manager = None
        self.own_windows = set()  # the desktop's own windows (a task bar): not the program's
        if monitors:
            self._set_monitors(monitors)

    def _empty_folder(self):
        folder = os.path.join(self.work, "xorg.conf.d")
        os.makedirs(folder, exist_ok=True)
        return folder

    def _xorg_config(self, width, height):
        """One dummy screen of width × height, in a mode of that size, with no input devices (keys
        and clicks come through XTEST)."""
        clock = (width + 24) * (height + 3) * 60 / 1e6
        path = os.path.join(self.work, "xorg.conf")
        with open(path, "w") as config:
            config.write('Section "ServerFlags"\n  Option "AutoAddDevices" "false"\n  Option "AutoAddGPU" "false"\n'
                         'EndSection\n'
                         'Section "Device"\n  Identifier "card"\n  Driver "dummy"\n  VideoRam 256000\nEndSection\n'
                         'Section "Monitor"\n  Identifier "monitor"\n  HorizSync 1.0-10000.0\n'
                         '  VertRefresh 1.0-1000.0\n  Modeline "%dx%d" %.2f %d %d %d %d %d %d %d %d\nEndSection\n'
                         'Section "Screen"\n  Identifier "screen"\n  Device "card"\n  Monitor "monitor"\n'
                         '  DefaultDepth 24\n  SubSection "Display"\n    Depth 24\n    Modes "%dx%d"\n'
                         '    Virtual %d %d\n  EndSubSection\nEndSection\n'
                         % (width, height, clock, width, width + 8, width + 16, width + 24, height, height + 1,
                            height + 2, height + 3, width, height, width, height))
        return path

    def _set_monitors(self, monitors):
        """Lays the dummy driver's outputs out as monitors (x, y, width, height), the first the
        primary one, each in a mode of its own size, as a desktop of several screens has them."""
        xrandr = ["xrandr"]
        for number, (x, y, width, height) in enumerate(monitors):
            mode = "%dx%d_tarnwick" % (width, height)
            timings = [str(value) for value in (width, width + 8, width + 16, width + 24, height, height + 1,
                                                height + 2, height + 3)]
            for argv in (["xrandr", "--newmode", mode, "%.2f" % ((width + 24) * (height + 3) * 60 / 1e6)] + timings,
                         ["xrandr", "--addmode", "DUMMY%d" % number, mode]):
                done = subprocess.run(argv, env=dict(os.environ, **self.env), capture_output=True, text=True,
                                      timeout=WAIT)
                if done.returncode != 0 and "already" not in done.stderr:
                    raise RuntimeError("%s: %s" % (" ".join(argv), done.stderr))
            xrandr += ["--output", "DUMMY%d" % number, "--mode", mode, "--pos", "%dx%d" % (x, y)]
            xrandr += ["--primary"] if number == 0 else []
        subprocess.run(xrandr, env=dict(os.environ, **self.env), check=True, capture_output=True, timeout=WAIT)

        def described():
            listed = subprocess.run(["xrandr", "--listactivemonitors"], env=dict(os.environ, **self.env),
                                    capture_output=True, text=True, timeout=WAIT).stdout
            return listed.startswith("Monitors: %d" % len(monitors))

        wait_until(described, "the display has its %d monitors" % len(monitors))

    def _connect(self):
        try:
            return xdisplay.Display(self.name)
        except Exception:
            return None

    def start_window_manager(self, name="openbox"):
        """A window manager that desktops ship (WINDOW_MANAGERS), with a home of its own and, where
        it keeps its settings through one, a session bus of its own; in a process group of its own."""
        home = os.path.join(self.work, name)
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, DISPLAY=self.name, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"),
                   GSETTINGS_BACKEND="memory")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.window_manager_log = os.path.join(self.work, "%s.log" % name)
        self.window_manager = subprocess.Popen(WINDOW_MANAGERS[name], env=env, start_new_session=True,
                                               stdout=open(self.window_manager_log, "wb"), stderr=subprocess.STDOUT)
        # Up once it frames a window that is mapped: before that, a window could map unmanaged. A
        # probe window is mapped afresh every second until the window manager frames it (one mapped
        # as it takes the screen over can slip by it).
        check = xdisplay.Display(self.name)
        root = check.screen().root
        supporting = check.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_until(lambda: root.get_full_property(supporting, X.AnyPropertyType), "%s starts" % name)
        probe = root.create_window(0, 0, 10, 10, 0, check.screen().root_depth)
        mapped = [0.0]

        def framed():
            if probe.query_tree().parent.id != root.id:
                return True
            if time.monotonic() - mapped[0] > 1:
                probe.unmap()
                probe.map()
                check.sync()
                mapped[0] = time.monotonic()
            return False

        wait_until(framed, "%s frames windows" % name)
        probe.destroy()
        check.sync()
        # What it shows of its own once it runs (xfwm4's screen edges, metacity's guard window) is
        # the desktop's, not the program's.
        for window in root.query_tree().children:
            try:
                if window.get_attributes().map_state == X.IsViewable:
                    self.own_windows.add(window.id)
            except xerror.XError:
                pass  # gone as it was read
        check.close()

    def window_manager_said(self, lines=12):
        """The last lines the window manager wrote of the focus: why it gave a window the keyboard or
        did not."""
        if self.window_manager is None:
            return "no window manager"
        with open(self.window_manager_log, "rb") as log:
            said = [line for line in log.read().decode("utf-8", "replace").splitlines()
                    if "focus" in line.lower() or "Managing" in line or "Window name" in line]
        return "\n".join(said[-lines:]) or "nothing of the focus"

    def add_panel(self, height):
        """A panel along the bottom of the screen, as a desktop's task bar: a dock window that
        reserves its strip, so that the window manager's work area leaves it out."""
        screen = self.x.screen()
        width, full = screen.width_in_pixels, screen.height_in_pixels
        grey = screen.default_colormap.alloc_color(0x4000, 0x4800, 0x5800).pixel
        panel = screen.root.create_window(0, full - height, width, height, 0, screen.root_depth,
                                          background_pixel=grey)
        atom = self.x.intern_atom
        panel.change_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32, [atom("_NET_WM_WINDOW_TYPE_DOCK")])
        panel.change_property(atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                              [0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1])
        panel.change_property(atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, [0, 0, 0, height])
        # Where it asks to stand, as a panel does: else the window manager centres it.
        panel.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.PPosition, x=0, y=full - height)
        self.own_windows.add(panel.id)
        panel.map()
        self.x.sync()
        def work_area():
            area = screen.root.get_full_property(atom("_NET_WORKAREA"), Xatom.CARDINAL)
            return area is not None and list(area.value[:4]) == [0, 0, width, full - height]

        wait_until(work_area, "the window manager leaves the panel out of its work area")
        wait_until(lambda: self._top_of(panel) == full - height, "the panel stands along the bottom")

    def _top_of(self, window):
        return -window.translate_coords(self.x.screen().root, 0, 0).y

    def set_resources(self, text):
        """The X resources (what xrdb loads), as a desktop sets them: Xft.dpi is the density."""
        root = self.x.screen().root
        root.change_property(self.x.intern_atom("RESOURCE_MANAGER"), Xatom.STRING, 8, text.encode())
        self.x.sync()

    def close(self):
        if self.window_manager is not None:
            try:
                os.killpg(self.window_manager.pid, 15)
            except ProcessLookupError:
                pass
            self.window_manager.wait()
        try:
            self.x.close()
        except Exception:
            pass
        self.server.terminate()
        self.server.wait()


class X11Windows:
    """The visible top-level windows of one X display, their titles, and which of them has the
    focus."""

    # An untitled window is reported once it has stood for this long: a window manager's frame
    # stands empty for a moment as its client goes, and a window may be mapped a moment before
    # its title is set.
    UNTITLED_GRACE = 1.0

    def __init__(self, x, own_windows=()):
        self.x = x
        self.root = x.screen().root
        self.own_windows = own_windows
        self.net_wm_name = x.intern_atom("_NET_WM_NAME")
        self.utf8 = x.intern_atom("UTF8_STRING")
        self.wm_check = x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        self.untitled_since = {}

    def window_manager_windows(self):
        """The window a window manager keeps to show that it runs: not one of the desktop's."""
        try:
            check = self.root.get_full_property(self.wm_check, X.AnyPropertyType)
        except xerror.XError:
            return set()
        return set(check.value) if check is not None else set()

    def title(self, window):
        try:
            name = window.get_full_property(self.net_wm_name, self.utf8)
            if name is not None and name.value:
                return name.value.decode("utf-8", "replace") if isinstance(name.value, bytes) else name.value
            name = window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
            if name is not None and name.value:
                return name.value.decode("latin-1") if isinstance(name.value, bytes) else name.value
        except xerror.XError:
            pass
        return None

    def listed(self):
        """(window, title) for each visible top-level window but the window manager's and the
        desktop's own, its frame looked through; title None for an untitled one."""
        found = []
        try:
            children = self.root.query_tree().children
        except xerror.XError:
            return found
        ignored = self.window_manager_windows() | set(self.own_windows)
        now = time.monotonic()
        untitled = set()
        for top in children:
            if top.id in ignored:
                continue
            try:
                if top.get_attributes().map_state != X.IsViewable:
                    continue
                inner = top.query_tree().children
            except xerror.XError:
                continue
            if any(child.id in ignored for child in inner):
                continue  # the desktop's own window in a frame of the window manager's
            title = self.title(top)
            if title is not None:
                found.append((top, title))
                continue
            titled = [(child, self.title(child)) for child in inner]
            titled = [(child, name) for child, name in titled if name is not None]
            if titled:
                found += titled
                continue
            untitled.add(top.id)
            if now - self.untitled_since.setdefault(top.id, now) >= self.UNTITLED_GRACE:
                found.append((top, None))
        self.untitled_since = {key: since for key, since in self.untitled_since.items() if key in untitled}
        return found

    def top_level_of(self, window):
        """The top-level window (a child of the root, or a window manager's frame) a window lies in."""
        try:
            while True:
                parent = window.query_tree().parent
                if parent is None or parent.id == self.root.id:
                    return window
                window = parent
        except (xerror.XError, AttributeError):
            return None

    def focused(self):
        focus = self.x.get_input_focus().focus
        if isinstance(focus, int):  # None or PointerRoot: no window has it
            return None
        return self.top_level_of(focus)

    def listing(self):
        """(title, focused) for each window."""
        self.x.sync()
        focused = self.focused()
        result = []
        for window, title in self.listed():
            top = self.top_level_of(window)
            result.append((title, focused is not None and top is not None and top.id == focused.id))
        return result

    def find(self, title):
        return next((window for window, name in self.listed() if name == title), None)

    def client_origin(self, window):
        origin = window.translate_coords(self.root, 0, 0)
        return -origin.x, -origin.y

    def selection_owner(self, name):
        """The window that owns a selection, or 0 where none does."""
        owner = self.x.get_selection_owner(self.x.intern_atom(name))
        return getattr(owner, "id", owner) or 0


def x11_clipboard_get(env, owner, timeout=5):
    """The X11 clipboard's text, or None when nobody owns the clipboard. owner() gives its owner.
    Raises Failure when it cannot be read: its owner does not answer, or offers no text."""
    if not owner():
        return None
    try:
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"], env=env,
                              capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("the X11 clipboard can be read", "its owner did not answer within %d s" % timeout)
    if done.returncode != 0:
        if not owner():
            return None  # its owner left as it was read
        raise Failure("the X11 clipboard can be read", "xclip: %s" % done.stderr.decode(errors="replace").strip())
    return done.stdout.decode("utf-8", "surrogateescape")


class ClipboardManager:
    """A clipboard manager in a process group of its own; running() tells whether it does its work,
    has_taken(text) whether it has the text to serve once its owner has gone (by default: it is
    handed the clipboard as its owner ends)."""

    def __init__(self, argv, env, log, running, has_taken=lambda text: True):
        self.process = subprocess.Popen(argv, env=env, start_new_session=True, stdout=subprocess.DEVNULL,
                                        stderr=open(log, "wb"))
        self.running = running
        self.has_taken = has_taken

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 15)
            self.process.wait()
        wait_until(lambda: not self.running(), "the clipboard manager stops")


class X11Desktop(Desktop):
    """The Qt program on an X display."""

    abilities = ABILITIES["x11"]
    name = "x11"

    def __init__(self, shots, work, display, program, extra_env=None):
        super().__init__(shots)
        self.work = work
        self.display = display
        self.program_path = program
        self.env = dict(os.environ)
        # A real X window whatever the caller's environment asks for (a CI's offscreen platform,
        # a Wayland session).
        self.env.pop("WAYLAND_DISPLAY", None)
        # A runtime folder of its own, with a short path: sockets made in it are named after it,
        # and a socket's name has room for 107 bytes.
        self.runtime = tempfile.mkdtemp(prefix="tarnwick-rt-")
        self.env.update(display.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime)
        self.env.update(extra_env or {})
        self.x = xdisplay.Display(display.name)
        self.x11 = X11Windows(self.x, display.own_windows)
        self.clipboard_servers = []

    def launch(self, env):
        return Program([self.program_path], dict(self.env, **env), os.path.join(self.work, "program.log"))

    def windows(self):
        return self.x11.listing()

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=WAIT)

    def keys(self, *names):
        self.xdotool("key", "--clearmodifiers", *names)

    def type_text(self, text):
        self.xdotool("type", "--delay", "40", "--clearmodifiers", "--", text)

    def expect_dialog(self, title, what, replacing=None):
        """As every desktop's, and the dialog belongs to the main window (WM_TRANSIENT_FOR): a window
        manager keeps such a dialog over its window and hands it the keyboard while that window has
        it, which is what lets the dialog take the keyboard as it opens."""
        super().expect_dialog(title, what, replacing)
        dialog, main = self.x11.find(title), self.x11.find(expected.CAPTION)
        try:
            owner = dialog.get_wm_transient_for() if dialog is not None else None
        except xerror.XError:
            owner = None
        if main is None or owner is None or owner.id != main.id:
            raise Failure("%s: the dialog belongs to the main window" % what,
                          "WM_TRANSIENT_FOR: %s" % (hex(owner.id) if owner is not None else "none"),
                          "the main window: %s" % (hex(main.id) if main is not None else "none"))

    def window_manager_said(self, lines=12):
        """What the window manager last said of the focus, where it says it (openbox --debug-focus)."""
        return self.display.window_manager_said(lines)

    def watch(self, program_may_end=False):
        """As every desktop's, and the window manager still runs: without it no window gets the
        keyboard, and every wait after would fail for a reason not its own."""
        manager = self.display.window_manager
        if manager is not None and manager.poll() is not None:
            raise Unexpected("the window manager still runs", "it ended with %s" % manager.returncode,
                             self.display.window_manager_said())
        super().watch(program_may_end)

    def main_window(self):
        window = self.x11.find(expected.CAPTION)
        if window is None:
            raise Failure("the main window is on the screen", "windows: %s" % self.describe_windows())
        return window

    def main_geometry(self):
        window = self.main_window()
        x, y = self.x11.client_origin(window)
        geometry = window.get_geometry()
        return x, y, geometry.width, geometry.height

    def frame_geometry(self):
        """The main window with its window manager's frame: x, y, width, height."""
        frame = self.x11.top_level_of(self.main_window())
        geometry = frame.get_geometry()
        origin = frame.translate_coords(self.x11.root, 0, 0)
        return -origin.x, -origin.y, geometry.width + 2 * geometry.border_width, geometry.height + 2 * geometry.border_width

    def window_icon(self):
        """The icon the main window gives the window manager (_NET_WM_ICON): {(width, height): pixels},
        each pixel a 0xAARRGGBB number, row by row; empty while it gives none."""
        try:
            icon = self.main_window().get_full_property(self.x.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
        except xerror.XError:
            return {}
        values = list(icon.value) if icon is not None else []
        images = {}
        while len(values) >= 2:
            width, height = values[0], values[1]
            images[(width, height)] = values[2:2 + width * height]
            values = values[2 + width * height:]
        return images

    def screen_size(self):
        screen = self.x.screen()
        return screen.width_in_pixels, screen.height_in_pixels

    def click(self, control):
        left, top, _, _ = self.main_geometry()
        x, y, width, height = expected.rect(control)
        self.xdotool("mousemove", str(left + x + width // 2), str(top + y + height // 2), "click", "1")

    def click_at(self, point):
        self.xdotool("mousemove", str(point[0]), str(point[1]), "click", "1")

    def x11_clipboard_get(self):
        """The X11 clipboard, as Linux programs read it."""
        return x11_clipboard_get(self.env, lambda: self.selection_owner("CLIPBOARD"))

    def clipboard_get(self):
        return self.x11_clipboard_get()

    def clipboard_set(self, text):
        server = subprocess.Popen(["xclip", "-i", "-selection", "clipboard", "-quiet"], env=self.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server.stdin.write(text.encode("utf-8", "surrogatepass"))
        server.stdin.close()
        self.clipboard_servers.append(server)
        self.clipboard_is(text, "another program puts %s on the clipboard" % ascii(text[:40]))

    def clipboard_held(self):
        # xclip serves the clipboard until another program takes it, and then ends.
        return bool(self.clipboard_servers) and self.clipboard_servers[-1].poll() is None

    def primary_tools(self):
        return ["xclip", "-i", "-selection", "primary", "-quiet"], ["xclip", "-o", "-selection", "primary"], self.env

    def close_by_frame(self, title):
        """Clicks the close button of the window's frame, as a user does: openbox draws it at the
        right end of the title bar."""
        window = self.x11.find(title)
        if window is None:
            raise Failure("a window titled %s is there to close" % title, "windows: %s" % self.describe_windows())
        frame = self.x11.top_level_of(window)
        if frame is None or frame.id == window.id:
            raise Failure("the window titled %s has a frame to close it by" % title, "the window manager gave it none")
        geometry = frame.get_geometry()
        x, y = self.x11.client_origin(frame)
        _, client_y = self.x11.client_origin(window)
        self.click_at((x + geometry.width - 10, y + (client_y - y) // 2))

    def selection_owner(self, name):
        return self.x11.selection_owner(name)

    def clipboard_manager(self, work):
        """xfce4-clipman, Xfce's clipboard manager, with its own session bus and folders, in a
        process group of its own; up once it owns the CLIPBOARD_MANAGER selection."""
        for tool in ("xfce4-clipman", "dbus-run-session"):
            if shutil.which(tool) is None:
                raise Failure("the clipboard manager can start", "%s is not installed" % tool)
        home = Path(work) / "manager"
        for folder in ("config", "cache", "data"):
            (home / folder).mkdir(parents=True, exist_ok=True)
        env = dict(self.env, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"), XDG_CACHE_HOME=str(home / "cache"),
                   XDG_DATA_HOME=str(home / "data"))
        manager = ClipboardManager(["dbus-run-session", "--", "xfce4-clipman"], env, home / "manager.log",
                                   lambda: self.selection_owner("CLIPBOARD_MANAGER") != 0)
        wait_until(manager.running, "the clipboard manager (xfce4-clipman) takes the clipboard manager's role")
        return manager

    def screenshot(self, path):
        # ImageMagick reads each window's own contents: xwd's read of the root window shows Qt's
        # dialogs black on Xvfb.
        subprocess.run(["import", "-silent", "-window", "root", path], env=self.env, timeout=WAIT, check=True)

    def capture(self, path, x, y, width, height):
        subprocess.run(["import", "-silent", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                        "+repage", path], env=self.env, timeout=WAIT, check=True)

    def colours_in(self, control):
        """How many colours a control's rectangle shows on the screen: 1 means it shows nothing."""
        left, top, _, _ = self.main_geometry()
        x, y, width, height = expected.rect(control)
        done = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                               "%dx%d+%d+%d" % (width, height, left + x, top + y), "+repage", "-format", "%k", "info:"],
                              env=self.env, capture_output=True, timeout=WAIT, check=True)
        return int(done.stdout.decode().strip())

    def close(self):
        self.end_program()
        self.end_primary_server()
        for server in self.clipboard_servers:
            if server.poll() is None:
                server.terminate()
            server.wait()
        self.x.close()
        shutil.rmtree(self.runtime, ignore_errors=True)
