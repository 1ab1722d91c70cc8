"""The Qt program natively on KDE Plasma's compositor: KWin on Wayland, with its virtual backend (one
output of 1280x1024 drawn in memory), its Breeze frames and its own shortcuts, on the run's session
bus, as Plasma runs it.

Without Plasma's shell KWin has no task manager to ask; what it has, the harness uses as KDE's own
tools do:
- keys through KWin's fake input (org_kde_kwin_fake_input), the protocol KDE Connect and remote
  input use; KWin offers it only to a program whose desktop entry asks for it
  (X-KDE-Wayland-Interfaces), so the session's applications folder holds one for the drive's
  keyboard;
- the clipboard through KWin's data-control protocol, as Plasma's clipboard manager reads and
  fills it: filled by wl-copy, read by the drive's keyboard helper (helpers/wayland_keys.c), since
  KWin never tells a reader that the clipboard is empty and wl-paste would wait for that forever;
- closing a window by KWin's own shortcut, Alt+F4;
- the program's windows, their titles and which one is active, as a screen reader has them, over
  AT-SPI, on the same session bus.

KWin does not refuse root, but the whole run shares one unprivileged user with the other Wayland
runs (as_test_user.py), as a desktop session does."""

import os
import shutil

from accessible import AccessibleDesktop
from desktop import Failure, wait_until
from runs import ABILITIES
from wayland import CompositorProcess, Keyboard, WlClipboard, session

DISPLAY = "wayland-kde"


class Kwin(CompositorProcess):
    def __init__(self, work, bus_address, keyboard, size=(1280, 1024)):
        self.work = work
        self.runtime, self.home, self.env = session(work, "tarnwick-kde-")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus_address
        config = os.path.join(self.home, ".config")
        applications = os.path.join(self.home, ".local", "share", "applications")
        os.makedirs(config, exist_ok=True)
        os.makedirs(applications, exist_ok=True)
        # Plasma's settings as they ship but one: the keyboard does not repeat. The drive's keys
        # are strokes, and on a busy machine a key's release may reach the program more than the
        # repeat's delay after its press.
        with open(os.path.join(config, "kcminputrc"), "w") as file:
            file.write("[Keyboard]\nKeyRepeat=nothing\n")
        with open(os.path.join(applications, "tarnwick-test-keyboard.desktop"), "w") as file:
            file.write("[Desktop Entry]\nType=Application\nName=Tarnwick's test keyboard\nExec=%s\nNoDisplay=true\n"
                       "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n" % os.path.realpath(keyboard))
        # Debian installs kwin_wayland with a file capability (to raise its open-file limit); a
        # session that may not gain capabilities cannot start it, so it runs from a plain copy.
        installed = shutil.which("kwin_wayland")
        if installed is None:
            raise Failure("KWin can start", "kwin_wayland is not installed")
        binary = os.path.join(work, "kwin_wayland")
        shutil.copyfile(installed, binary)
        os.chmod(binary, 0o755)
        self.start_compositor("KWin", [binary, "--virtual", "--width", str(size[0]), "--height", str(size[1]),
                                       "--socket", DISPLAY, "--no-lockscreen", "--no-kactivities"],
                              self.env, os.path.join(work, "kwin.log"))
        wait_until(lambda: self.running() and os.path.exists(os.path.join(self.runtime, DISPLAY)),
                   "KWin's Wayland socket")
        self.env["WAYLAND_DISPLAY"] = DISPLAY
        self.keyboard = Keyboard(keyboard, self.env)

    def close(self):
        try:
            self.keyboard.close()
        finally:
            self.stop_compositor()


class KdeDesktop(WlClipboard, AccessibleDesktop):
    abilities = ABILITIES["kde"]
    name = "kde"

    def __init__(self, shots, work, kwin, program):
        super().__init__(shots, work, kwin, program)
        self.kwin = kwin
        self.session_env = kwin.env

    def keys(self, *names):
        self.kwin.keyboard.keys(*names)

    def type_text(self, text):
        self.kwin.keyboard.press("text " + text)

    def clipboard_get(self):
        """Read by the drive's own reader, which knows KWin's silence for an empty clipboard."""
        return self.kwin.keyboard.paste()

    def screenshot(self, path):
        raise NotImplementedError("KWin gives screenshots only to Plasma's own tools")

    def close(self):
        super().close()
        self.end_copier()
