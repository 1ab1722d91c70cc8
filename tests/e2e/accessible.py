"""A Wayland desktop whose compositor tells a test client nothing of its windows (GNOME's mutter
without GNOME Shell, KDE's KWin without Plasma's task manager): the program's windows, their titles
and which one is active, read as a screen reader has them, over AT-SPI, on the session's bus. The
program's accessibility bridge is on, as these desktops turn it on for their screen readers."""

import os
import re
import time

import expected
from desktop import Desktop, Failure, Program


class AccessibleDesktop(Desktop):
    def __init__(self, shots, work, compositor, program):
        super().__init__(shots)
        self.work = work
        self.compositor = compositor
        self.program_path = program
        self.env = dict(compositor.env, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = compositor.env["DBUS_SESSION_BUS_ADDRESS"]
        import pyatspi
        self.pyatspi = pyatspi
        self.last_windows = []

    def launch(self, env):
        # The protocol as the program hears it (the keyboard's focus and keys, the window's
        # states), for a failure's report: the compositor says nothing of its own focus.
        return Program([self.program_path], dict(dict(self.env, WAYLAND_DEBUG="1"), **env),
                       os.path.join(self.work, "program.log"))

    def window_manager_said(self, lines=16):
        """What the program last heard of the keyboard from the compositor (its keyboard focus,
        keys, the window's states), and which control AT-SPI says has the focus."""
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

    def focused_text(self):
        """The text of the control that has the focus, through AT-SPI; None where it cannot be read."""
        from gi.repository import GLib
        try:
            window = self.application().getChildAtIndex(0)
            found = self.focused_node(window)
            return found.queryText().getText(0, -1) if found is not None else None
        except (AttributeError, GLib.Error):
            return None

    def windows(self):
        """The program's windows as AT-SPI has them: those showing, with their titles, and the
        active one. While the program is stopped they stand as they last were."""
        self.compositor.running()
        if self.program is None or not self.program.running():
            self.last_windows = []
            return []
        if self.program.paused:
            return self.last_windows
        from gi.repository import GLib
        # A window that opens or closes between the count of the program's windows and the read
        # of each leaves a gap, and a program that leaves the accessibility bus as it ends is gone
        # from under a read: the list is read again, a few times, before either is a failure. A
        # dialog that is closing may still show for a moment with its name gone: an untitled
        # window is read again too, and stands only if it is still there at the last read.
        said = None
        for attempt in range(5):
            try:
                app = self.application()
                children = [app.getChildAtIndex(i) for i in range(app.childCount)] if app is not None else []
                if None not in children:
                    found = []
                    for window in children:
                        state = window.getState()
                        if state.contains(self.pyatspi.STATE_SHOWING):
                            found.append((window.name or None, state.contains(self.pyatspi.STATE_ACTIVE)))
                    if attempt == 4 or all(title is not None for title, _ in found):
                        break
                    said = "an untitled window"
                else:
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
        raise NotImplementedError("the compositor tells no client where a window stands")

    def client_size(self):
        """The main window's size as the program gives it to AT-SPI: its client area (a Wayland
        client knows nothing of its place, nor of a frame the compositor draws round it)."""
        app = self.application()
        window = next((app.getChildAtIndex(i) for i in range(app.childCount)
                       if app.getChildAtIndex(i).name == expected.CAPTION), None) if app is not None else None
        if window is None:
            raise Failure("AT-SPI has the window titled %s" % expected.CAPTION, "it has none")
        extents = window.queryComponent().getExtents(self.pyatspi.WINDOW_COORDS)
        return (extents.width, extents.height)

    def close_by_frame(self, title):
        """The desktop's own way to close the active window, Alt+F4, handled by the compositor,
        which asks the window to close as a frame's close button does."""
        if self.focused_title() != title:
            raise Failure("closing the window titled %s" % title, "it is not the active window",
                          "windows: %s" % self.describe_windows())
        self.keys("alt+F4")

    def close(self):
        self.end_program()
