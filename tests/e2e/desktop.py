"""The one interface the end-to-end checks drive Tarnwick through, whatever the desktop: start the
program, wait for a window by its title, click a control by its design name, press keys, enter
text, read the focused control's text, read and write the clipboard, close a window by its frame,
take a screenshot. Each desktop (x11.py, wine.py, wayland.py) is a backend of it.

Every wait is for an effect that can be seen, and fails with what it saw. While any wait runs, a
window that nobody expected (a dialog the program should not have opened, an error box of the
system's) fails it at once."""

import os
import signal
import subprocess
import time
from abc import ABC, abstractmethod

import expected

WAIT = float(os.environ.get("TARNWICK_WAIT", "20"))  # seconds for any one effect


class Failure(AssertionError):
    """A check that failed, with the lines that say what was seen."""

    def __init__(self, name, *seen):
        super().__init__("\n    ".join((name,) + tuple(str(line) for line in seen)))


def show(text):
    """A text as a failure prints it: quoted, and cut short when long."""
    if text is None:
        return "nothing"
    if not isinstance(text, str):
        return repr(text)
    if len(text) > 100:
        return "%r… (%d characters)" % (text[:100], len(text))
    return repr(text)


def wait_until(condition, what, timeout=None, watch=None):
    """Polls condition until it gives something true, and returns that. watch is called at every
    poll and raises to end the wait early. Raises Failure(what) when the time runs out."""
    deadline = time.monotonic() + (WAIT if timeout is None else timeout)
    while True:
        if watch is not None:
            watch()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(what, "not seen within %g s" % (WAIT if timeout is None else timeout))
        time.sleep(0.05)


def is_ascii(text):
    return all(32 <= ord(char) < 127 for char in text)


class Program:
    """The program under test, started as a process of its own."""

    def __init__(self, argv, env, log_path, as_user=None):
        self.log_path = log_path
        self.log = open(log_path, "wb")
        self.process = subprocess.Popen(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True, **(as_user or {}))

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=WAIT):
        """The exit code once the program has ended by itself, or None if it still runs."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def end(self):
        if self.running():
            try:
                os.killpg(self.process.pid, 15)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
        self.log.close()

    def pause(self):
        """Stops the program where it is, as a busy machine may; keys and requests wait for it."""
        os.kill(self.process.pid, signal.SIGSTOP)

    def resume(self):
        if self.running():
            os.kill(self.process.pid, signal.SIGCONT)

    def tail(self, lines=5):
        with open(self.log_path, "rb") as log:
            return b"\n".join(log.read().splitlines()[-lines:]).decode("utf-8", "replace")


class Desktop(ABC):
    """One desktop with Tarnwick on it. Titles are compared exactly; controls are named as in the
    design (Command1, Text2, ...)."""

    #: What the desktop has beyond a keyboard: "pointer" (clicks), "qt" (the Qt program on X11),
    #: "windows" (Tarnwick.exe, a Windows clipboard and an X11 one beside it), "wayland".
    abilities = frozenset()
    name = "desktop"

    def __init__(self, shots):
        self.shots = shots
        self.program = None
        self.expected_windows = set()  # dialog titles the check expects to be open
        self.marks = 0

    # --- what each backend provides ---------------------------------------------------------

    @abstractmethod
    def launch(self, env):
        """Starts the program and returns its Program."""

    @abstractmethod
    def windows(self):
        """The program's and the system's visible windows: a list of (title, focused)."""

    @abstractmethod
    def keys(self, *names):
        """Presses keys (X keysym names; ctrl+NAME with Control) in whichever window has the focus."""

    @abstractmethod
    def type_text(self, text):
        """Types ASCII text key by key into whichever control has the focus."""

    @abstractmethod
    def clipboard_get(self):
        """The clipboard's text as the program's side holds it, or None when it holds no text.
        Raises Failure when it cannot be read."""

    @abstractmethod
    def clipboard_set(self, text):
        """Another program puts text on the clipboard; returns once it is there."""

    @abstractmethod
    def clipboard_held(self):
        """Whether the text of the last clipboard_set is still on the clipboard, replaced by no
        program since."""

    @abstractmethod
    def close_by_frame(self, title):
        """Closes the window titled title as its frame's close button does."""

    @abstractmethod
    def screenshot(self, path):
        """Saves the whole screen as a PNG."""

    def click(self, control):
        raise NotImplementedError("%s has no pointer" % self.name)

    def main_geometry(self):
        """The main window's client area on the screen: x, y, width, height."""
        raise NotImplementedError

    def end_program(self):
        if self.program is not None:
            self.program.end()
            self.program = None

    # --- what every backend shares ----------------------------------------------------------

    def start(self, env=None):
        """Starts the program and waits until its window has the keyboard."""
        self.end_program()
        self.expected_windows = set()
        self.program = self.launch(env or {})
        self.expect_focus(expected.CAPTION, "the window titled %s opens and has the keyboard" % expected.CAPTION)

    def titles(self):
        return [title for title, _ in self.windows()]

    def focused_title(self):
        return next((title for title, focused in self.windows() if focused), None)

    def watch(self):
        """Fails at once when a window stands that nobody expected, or the program has gone."""
        for title in self.titles():
            if title != expected.CAPTION and title not in self.expected_windows:
                raise Failure("no window appears that was not expected", "a window titled %r appeared" % title,
                              "windows: %s" % self.describe_windows())
        if self.program is not None and not self.program.running():
            raise Failure("the program still runs", "it ended with %s" % self.program.process.returncode,
                          self.program.tail())

    def wait(self, condition, what, timeout=None, watch=True):
        return wait_until(condition, what, timeout, self.watch if watch else None)

    def describe_windows(self):
        return ", ".join("%r%s" % (title, " (focused)" if focused else "") for title, focused in self.windows()) or "none"

    def expect_focus(self, title, what):
        """Waits until a window titled title is open and has the keyboard."""
        self.expected_windows.add(title)
        try:
            self.wait(lambda: self.focused_title() == title, what)
        except Failure as failure:
            raise Failure(what, "windows: %s" % self.describe_windows(), str(failure).split("\n")[-1].strip())

    def expect_gone(self, title, what):
        self.wait(lambda: title not in self.titles(), what, watch=False)
        self.expected_windows.discard(title)

    def expect_dialog(self, title, what):
        """A dialog opens and takes the keyboard."""
        self.expect_focus(title, what)

    def expect_closed(self, title, what):
        """A dialog closes and the main window has the keyboard back."""
        self.expect_gone(title, what)
        self.wait(lambda: self.focused_title() == expected.CAPTION,
                  "%s: the main window has the keyboard back" % what)

    def expect_exit(self, what):
        """The program ends by itself, normally."""
        code = self.program.wait_exit()
        if code is None:
            raise Failure("%s: the program ends" % what, "it still runs", "windows: %s" % self.describe_windows())
        self.program = None
        return code

    def clipboard_is(self, text, what, timeout=None):
        """Waits until the clipboard holds exactly text."""
        seen = []

        def holds():
            seen[:] = [self.clipboard_get()]
            return seen[0] == text

        try:
            self.wait(holds, what, timeout)
        except Failure:
            raise Failure(what, "expected: %s" % show(text), "actual:   %s" % show(seen[0] if seen else None))

    def read_focused(self, what):
        """What the focused control holds: select all and copy it, and read what the copy put on the
        clipboard. The copy is seen as it replaces another program's text there: a text pasted just
        before, or else a fresh mark. A pasted text stays until the copy replaces it: the program
        handles the paste keys when it gets to them, and a mark put there before that would be what
        it pastes. Fails when nothing replaces it: the control is empty, or the keys went elsewhere."""
        if not self.clipboard_held():
            self.marks += 1
            self.clipboard_set("\x01mark%d" % self.marks)
        self.keys("ctrl+a", "ctrl+c")
        try:
            self.wait(lambda: not self.clipboard_held(), what)
        except Failure:
            raise Failure(what, "the focused control gave nothing to copy",
                          "focused window: %s" % show(self.focused_title()))
        held = self.clipboard_get()
        if held is None:
            raise Failure(what, "the copy put no text on the clipboard")
        return held

    def enter_text(self, text, what, paste=False):
        """Replaces what the focused control holds with text and returns what it then holds. ASCII
        text is typed; other text is pasted, as the keyboard cannot type it without remapping
        keys. paste=True pastes ASCII too."""
        self.keys("ctrl+a", "BackSpace")
        if paste or not is_ascii(text):
            self.clipboard_set(text)
            self.keys("ctrl+v")
        else:
            self.type_text(text)
        return self.read_focused(what)

    def enter_exactly(self, text, what):
        held = self.enter_text(text, what)
        if held != text:
            raise Failure(what, "entered: %s" % show(text), "held:    %s" % show(held))
