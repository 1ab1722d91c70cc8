"""The one interface the end-to-end checks drive Tarnwick through, whatever the desktop: start the
program, wait for a window by its title, reach a control or press a button by its design name,
press keys, enter text, read the focused control's text, read and write the clipboard, close a
window by its frame, take a screenshot. Each desktop (x11.py, wine.py, wayland.py) is a backend
of it; what a desktop has beyond a keyboard is an ability it names.

Every wait is for an effect that can be seen, and fails with what it saw. While any wait runs, a
window that nobody expected (a dialog the program should not have opened, one that should have
closed, an error box of the system's, an untitled window) fails it at once, as does the program's
ending while it should run."""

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


class TimedOut(Failure):
    """A wait whose time ran out before what it waited for was seen."""


class Unexpected(Failure):
    """Something seen that should not be: a window nobody expected, the program gone."""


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
    poll and raises (Unexpected) to end the wait early. Raises TimedOut(what) when the time runs
    out."""
    deadline = time.monotonic() + (WAIT if timeout is None else timeout)
    while True:
        if watch is not None:
            watch()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimedOut(what, "not seen within %g s" % (WAIT if timeout is None else timeout))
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
        self.paused = False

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
        self.paused = True

    def resume(self):
        if self.running():
            os.kill(self.process.pid, signal.SIGCONT)
        self.paused = False

    def tail(self, lines=5):
        with open(self.log_path, "rb") as log:
            return b"\n".join(log.read().splitlines()[-lines:]).decode("utf-8", "replace")


class Desktop(ABC):
    """One desktop with Tarnwick on it. Titles are compared exactly; controls are named as in the
    design (Command1, Text2, ...)."""

    #: What the desktop has beyond a keyboard (runs.ABILITIES): "pointer" (clicks), "qt" (the Qt
    #: program), "windows" (Tarnwick.exe, a Windows clipboard and an X11 one beside it), "x11",
    #: "wayland". A check asks for an ability with its needs mark, never for a desktop.
    abilities = frozenset()
    name = "desktop"

    def __init__(self, shots):
        self.shots = shots
        self.program = None
        self.env = {}  # the environment the program starts in
        self.expected_windows = set()  # titles that may stand, one window each
        self.desktop_titles = set()  # the titles of windows of the desktop's services (a candidate list)
        self.focus = None  # the control of the main window that has the keyboard, as the checks moved it
        self.marks = 0
        self.primary_server = None  # the program of the last primary_take

    # --- what each backend provides ---------------------------------------------------------

    @abstractmethod
    def launch(self, env):
        """Starts the program and returns its Program."""

    @abstractmethod
    def windows(self):
        """The visible windows on the desktop but its own (a window manager's, a task bar): a list
        of (title, focused), the title None for a window that has none."""

    @abstractmethod
    def keys(self, *names):
        """Presses keys (X keysym names; ctrl+NAME with Control) in whichever window has the focus."""

    @abstractmethod
    def type_text(self, text):
        """Types ASCII text key by key into whichever control has the focus."""

    @abstractmethod
    def clipboard_get(self):
        """The clipboard's text as the program's side holds it, or None when nobody serves text on
        it. Raises Failure when it cannot be read."""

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
        """pointer: a click on a control of the main window."""
        raise self.lacks("pointer")

    def main_geometry(self):
        """The main window's client area on the screen: x, y, width, height."""
        raise NotImplementedError

    def client_size(self):
        """The main window's client area: width, height."""
        return tuple(self.main_geometry()[2:])

    def window_manager_said(self):
        """What the window manager last said of the focus, for a failure's report; None where it
        says nothing."""
        return None

    def clipboard_manager(self, work):
        """Starts the desktop's clipboard manager; returns it, with a stop() that ends it."""
        raise self.lacks("clipboard_manager")

    # --- what some desktops have beyond the others --------------------------------------------
    # Each is an ability of runs.ABILITIES: a check that calls one names it in its needs mark, and
    # is collected only where the desktop has it.

    def lacks(self, ability):
        return NotImplementedError("the %s desktop has no %s" % (self.name, ability))

    def click_at(self, point):
        """pointer: a click at a point of the screen, x and y."""
        raise self.lacks("pointer")

    def frame_geometry(self):
        """x11: the main window with its window manager's frame: x, y, width, height."""
        raise self.lacks("x11")

    def window_icon(self):
        """x11: the icon the main window gives the window manager (_NET_WM_ICON): {(width,
        height): pixels}, each pixel a 0xAARRGGBB number, row by row; empty while it gives none."""
        raise self.lacks("x11")

    def colours_in(self, control):
        """x11: how many colours a control's rectangle shows on the screen; 1 means it shows nothing."""
        raise self.lacks("x11")

    def capture(self, path, x, y, width, height):
        """x11 or wayland: saves a rectangle of the screen as a PNG."""
        raise self.lacks("x11 or wayland")

    def window(self, title):
        """wayland: the window titled title as the compositor has it, a dict with title, app_id,
        rect (x, y, width, height) and focused; None when there is none."""
        raise self.lacks("wayland")

    def code_page(self):
        """windows: the ANSI code page of the Windows the program runs on."""
        raise self.lacks("windows")

    def primary_tools(self):
        """primary_selection: (take, read, env): the command that takes the primary selection with
        the text on its input and serves it until another program takes it, the command that
        prints the text it holds, and their environment."""
        raise self.lacks("primary_selection")

    def primary_take(self):
        """primary_selection: another program takes the primary selection; returns once it holds it."""
        take, read, env = self.primary_tools()
        self.marks += 1
        mark = ("\x01primary%d" % self.marks).encode()
        self.end_primary_server()
        self.primary_server = subprocess.Popen(take, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
        self.primary_server.stdin.write(mark)
        self.primary_server.stdin.close()

        def holds():
            done = subprocess.run(read, env=env, capture_output=True, timeout=WAIT)
            return done.returncode == 0 and done.stdout == mark

        self.wait(holds, "another program takes the primary selection")

    def primary_held(self):
        """primary_selection: whether the program of the last primary_take still holds the primary
        selection, taken by no program since."""
        return self.primary_server is not None and self.primary_server.poll() is None

    def end_primary_server(self):
        if self.primary_held():
            self.primary_server.terminate()
        if self.primary_server is not None:
            self.primary_server.wait()

    def read_accessible(self, title):
        """windows: what a Windows screen reader reads of the window titled title: dicts of kind
        (window or child), class, text, name and role."""
        raise self.lacks("windows")

    def end_program(self):
        if self.program is not None:
            self.program.end()
            self.program = None

    # --- what every backend shares ----------------------------------------------------------

    def start(self, env=None):
        """Starts the program and waits until its window has the keyboard, in Text1."""
        self.end_program()
        self.expected_windows = set()
        self.program = self.launch(env or {})
        self.expect_focus(expected.CAPTION, "the window titled %s opens and has the keyboard" % expected.CAPTION)
        self.focus = expected.TAB_ORDER[0]

    def reach(self, control):
        """Puts the keyboard in a control of the main window: with a pointer a click on it, by
        keyboard Tabs along the tab order from the control that has it."""
        if "pointer" in self.abilities:
            self.click(control)
            self.focus = control
        else:
            self.tab(self.focus, control)

    def press(self, button, ready=None):
        """Presses a button of the main window: a click on it, or by keyboard Space once it has the
        keyboard. The button keeps the keyboard, as after a click. ready: where the keyboard
        presses it, a condition waited for once it has the keyboard, before Space (what a
        person's pace gives a desktop's services)."""
        self.reach(button)
        if "pointer" not in self.abilities:
            if ready is not None:
                self.wait(ready, "%s has the keyboard, ready to be pressed" % button)
            self.keys("space")

    def tab(self, start, to, *then):
        """Moves the keyboard from one control of the main window to another along the tab order
        the shorter way (Tab, or Shift+Tab back), then presses the keys in then."""
        if start != self.focus:
            raise Failure("the check Tabs from %s" % start, "the keyboard is in %s" % self.focus)
        forward = expected.tabs_from(start, to)
        backward = expected.tabs_from(to, start)
        self.keys(*(["Tab"] * forward if forward <= backward else ["shift+Tab"] * backward), *then)
        self.focus = to

    def titles(self):
        return [title for title, _ in self.windows()]

    def focused_title(self):
        return next((title for title, focused in self.windows() if focused), None)

    def watch(self, program_may_end=False):
        """Fails at once when a window stands that nobody expected (an untitled one, a second one
        of a title), or the program has gone."""
        seen = {}
        for title in self.titles():
            if title in self.desktop_titles:
                continue
            seen[title] = seen.get(title, 0) + 1
            if title not in self.expected_windows or seen[title] > 1:
                raise Unexpected("no window appears that was not expected",
                                 "%s appeared" % ("an untitled window" if title is None
                                                  else "a window titled %r" % title if seen[title] == 1
                                                  else "a second window titled %r" % title),
                                 "windows: %s" % self.describe_windows())
        if not program_may_end and self.program is not None and not self.program.running():
            raise Unexpected("the program still runs", "it ended with %s" % self.program.process.returncode,
                             self.program.tail())

    def wait(self, condition, what, timeout=None, program_may_end=False):
        return wait_until(condition, what, timeout, lambda: self.watch(program_may_end))

    def describe_windows(self):
        return ", ".join("%s%s" % ("(untitled)" if title is None else repr(title), " (focused)" if focused else "")
                         for title, focused in self.windows()) or "none"

    def expect_focus(self, title, what):
        """Waits until a window titled title is open and has the keyboard."""
        self.expected_windows.add(title)
        try:
            self.wait(lambda: self.focused_title() == title, what)
        except TimedOut as timed_out:
            raise TimedOut(what, "windows: %s" % self.describe_windows(), str(timed_out).split("\n")[-1].strip())

    def expect_gone(self, title, what):
        """Waits until no window titled title stands; from then on, none may."""
        self.wait(lambda: title not in self.titles(), what)
        self.expected_windows.discard(title)

    def expect_dialog(self, title, what, replacing=None):
        """A dialog opens and takes the keyboard; where it replaces another (an error box the
        prompt), that one has gone and may not come back."""
        if replacing is not None:
            self.expected_windows.add(title)
            self.expect_gone(replacing, "%s: %s has closed" % (what, replacing))
        self.expect_focus(title, what)

    def expect_closed(self, title, what):
        """A dialog closes and the main window has the keyboard back."""
        self.expect_gone(title, what)
        self.wait(lambda: self.focused_title() == expected.CAPTION,
                  "%s: the main window has the keyboard back" % what)

    def expect_exit(self, what):
        """The program ends by itself, normally (code 0), with no window of its own left."""
        try:
            self.wait(lambda: not self.program.running(), "%s: the program ends" % what, program_may_end=True)
        except TimedOut:
            raise TimedOut("%s: the program ends" % what, "it still runs", "windows: %s" % self.describe_windows())
        self.expected_windows = set()
        self.wait(lambda: not self.windows(), "%s: its windows are gone with it" % what, program_may_end=True)
        code = self.program.process.returncode
        self.program.end()
        said = self.program.tail(20)
        self.program = None
        if code != 0:
            raise Failure("%s: the program ends normally" % what, "it ended with %s; its last words:" % code, said)

    def clipboard_is(self, text, what, timeout=None, program_may_end=False):
        """Waits until the clipboard holds exactly text (None: until nobody serves it)."""
        seen = []

        def holds():
            seen[:] = [self.clipboard_get()]
            return seen[0] == text

        try:
            self.wait(holds, what, timeout, program_may_end)
        except TimedOut:
            raise TimedOut(what, "expected: %s" % show(text), "actual:   %s" % show(seen[0] if seen else None))

    def select_all(self, what):
        """primary_selection: Ctrl+A in the focused control, returning once the control has selected
        its text, seen as the selection takes the primary selection from another program. Fails
        when it never does: the control is empty, or the key went elsewhere."""
        self.primary_take()
        self.keys("ctrl+a")
        try:
            self.wait(lambda: not self.primary_held(), what)
        except TimedOut:
            raise TimedOut(what, "Ctrl+A selected nothing", "focused window: %s" % show(self.focused_title()))

    def read_focused(self, what, paced=False):
        """What the focused control holds: select all and copy it, and read what the copy put on the
        clipboard. The copy is seen as it replaces another program's text there: a text pasted just
        before, or else a fresh mark. A pasted text stays until the copy replaces it: the program
        handles the paste keys when it gets to them, and a mark put there before that would be what
        it pastes. Fails when nothing replaces it: the control is empty, or the keys went elsewhere.

        paced (primary_selection): Ctrl+C only once Ctrl+A's selection shows, as a person copies
        what they see selected. Keys that reach the program through an input method need it: Qt's
        input method plugins hand each key to the input method and on to the control as the
        answers come back, and two keys sent within a millisecond can reach the control in the
        other order (seen with fcitx5: Ctrl+C handled before the Ctrl+A sent ahead of it, so it
        copied nothing)."""
        if not self.clipboard_held():
            self.marks += 1
            self.clipboard_set("\x01mark%d" % self.marks)
        if paced:
            self.select_all(what)
            self.keys("ctrl+c")
        else:
            self.keys("ctrl+a", "ctrl+c")
        try:
            self.wait(lambda: not self.clipboard_held(), what)
        except TimedOut:
            raise TimedOut(what, "the focused control gave nothing to copy",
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
