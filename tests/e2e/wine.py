"""Tarnwick.exe under Wine on an X display. Texts go to the program and come from it through the
Windows clipboard inside Wine, by the clipboard tool (tests/wine/clipboard_tool.cpp, a Windows
program): Wine's bridge between the Windows and X11 clipboards now and then loses a change when an
X11 program takes the clipboard just before a Windows program writes to it, so the harness crosses
that bridge only where a user would, to read the address from a Linux program."""

import os
import select
import subprocess
from pathlib import Path

from desktop import WAIT, Failure, Program
from runs import ABILITIES
from x11 import X11Desktop

ROOT = Path(__file__).resolve().parent.parent.parent

# No Mono or Gecko installer to block a start. Wine's own warnings stay visible (a missing DLL
# shows there), its "fixme" notes do not.
WINE_ENV = {"WINEDLLOVERRIDES": "mscoree,mshtml=", "WINEDEBUG": "fixme-all"}


def make_prefix(prefix, exe, version=None, dpi=None, managed=True):
    """A fresh prefix (scripts/lib/wine.sh), for exe's architecture, reporting a Windows version."""
    args = [str(prefix), "--arch", wine_arch_of(exe)]
    if version:
        args += ["--version", version]
    if dpi:
        args += ["--dpi", str(dpi)]
    if not managed:
        args += ["--unmanaged"]
    done = subprocess.run(["bash", str(ROOT / "tests" / "wine" / "make-prefix.sh"), *args], capture_output=True,
                          timeout=300)
    if done.returncode != 0:
        raise RuntimeError("the Wine prefix could not be made: %s" % done.stderr.decode(errors="replace")[-800:])


def set_dpi(prefix, dpi):
    """Sets the density of the desktop the prefix's programs start on (LogPixels), as the display
    settings do; takes effect at the next start of the prefix's session."""
    env = dict(os.environ, WINEPREFIX=str(prefix), **WINE_ENV)
    subprocess.run(["wineserver", "-k"], env=env, timeout=WAIT)
    done = subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                           "/d", str(dpi), "/f"], env=env, capture_output=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError("the prefix's density could not be set: %s" % done.stderr.decode(errors="replace")[-500:])
    subprocess.run(["wineserver", "-w"], env=env, timeout=60)


def wine_arch_of(exe):
    """win32 or win64, from the PE header's machine field."""
    data = Path(exe).read_bytes()[:4096]
    offset = int.from_bytes(data[60:64], "little")
    return "win64" if data[offset + 4:offset + 6] == b"\x64\x86" else "win32"


def reported_version(prefix):
    done = subprocess.run(["wine", "reg", "query", r"HKLM\Software\Microsoft\Windows NT\CurrentVersion", "/v",
                           "ProductName"], env=dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all"),
                          capture_output=True, timeout=60)
    for line in done.stdout.decode(errors="replace").splitlines():
        if "REG_SZ" in line:
            return line.split("REG_SZ", 1)[1].strip()
    return None


class ClipboardTool:
    """The Windows clipboard tool in serve mode: one command a line, one answer a line."""

    def __init__(self, tool, env, log):
        self.process = subprocess.Popen(["wine", tool, "serve"], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=log)
        self.buffer = b""

    def ask(self, command):
        if self.process.poll() is not None:
            raise Failure("the Windows clipboard tool runs", "it ended with %s" % self.process.returncode)
        try:
            self.process.stdin.write(command.encode() + b"\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            raise Failure("the Windows clipboard tool takes a command", "its input is closed")
        deadline = WAIT
        while b"\n" not in self.buffer:
            ready, _, _ = select.select([self.process.stdout], [], [], deadline)
            if not ready:
                raise Failure("the Windows clipboard tool answers %s" % command.split()[0],
                              "no answer within %g s" % WAIT)
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                raise Failure("the Windows clipboard tool answers", "it ended")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def get(self):
        answer = self.ask("get")
        if answer == "busy":
            raise Failure("the Windows clipboard can be opened", "another program kept it for 5 s")
        if answer == "-":
            return None
        return bytes.fromhex(answer).decode("utf-8", "surrogatepass")

    def set(self, text):
        answer = self.ask("set " + text.encode("utf-8", "surrogatepass").hex())
        if answer != "ok":
            raise Failure("the Windows clipboard takes a text", "the tool said %s" % answer)

    def changes(self):
        """The clipboard's sequence number: it grows with every change by any program."""
        return int(self.ask("changes"))

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class WineDesktop(X11Desktop):
    """Tarnwick.exe under Wine, in a prefix of its own, on an X display."""

    abilities = ABILITIES["wine"]
    name = "wine"

    def __init__(self, shots, work, display, program, prefix, tool, reader=None):
        super().__init__(shots, work, display, program)
        self.env.update(WINE_ENV, WINEPREFIX=str(prefix))
        self.tool_path = tool
        self.tool = None
        self.set_at = None  # the clipboard's sequence number just after the last clipboard_set
        self.reader_path = reader

    def read_accessible(self, title):
        """What a Windows screen reader reads of the window titled title (tests/wine/msaa_reader.cpp,
        run beside it): dicts of kind (window or child), class, text, name and role."""
        if self.reader_path is None:
            raise Failure("the MSAA reader is given (--msaa-reader)")
        done = subprocess.run(["wine", self.reader_path, title], env=self.env, capture_output=True, timeout=WAIT * 3)
        if done.returncode != 0:
            raise Failure("the MSAA reader reads the window titled %s" % title,
                          "it ended with %d: %s" % (done.returncode, done.stderr.decode(errors="replace")[-300:]))
        keys = ("kind", "class", "text", "name", "role")
        return [dict(zip(keys, line.split("\t"))) for line in done.stdout.decode("utf-8").splitlines() if line]

    def launch(self, env):
        program = Program(["wine", self.program_path], dict(self.env, **env), os.path.join(self.work, "program.log"))
        return program

    def start(self, env=None):
        super().start(env)
        self.tool = ClipboardTool(self.tool_path, dict(self.env, **(env or {})),
                                  open(os.path.join(self.work, "tool.log"), "ab"))
        self.tool.get()

    def code_page(self):
        """The ANSI code page of the Windows the program runs on, as the clipboard tool, started
        in the same environment, is told."""
        return int(self.tool.ask("codepage"))

    def clipboard_get(self):
        if self.tool is None:
            self.tool = ClipboardTool(self.tool_path, self.env, open(os.path.join(self.work, "tool.log"), "ab"))
        return self.tool.get()

    def clipboard_set(self, text):
        self.tool.set(text)
        self.set_at = self.tool.changes()
        self.clipboard_is(text, "another program puts %s on the Windows clipboard" % ascii(text[:40]))

    def clipboard_held(self):
        return self.tool is not None and self.set_at is not None and self.tool.changes() == self.set_at

    def stop_tool(self):
        if self.tool is not None:
            self.tool.close()
            self.tool = None
        self.set_at = None

    def end_program(self):
        self.stop_tool()
        if self.program is not None and self.program.running():
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=WAIT)
        super().end_program()

    def close(self):
        self.end_program()
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=WAIT)
        super().close()
