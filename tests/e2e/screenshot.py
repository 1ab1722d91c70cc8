"""Makes a screenshot of Tarnwick from the real program, after 计算 (default answer) and 关于, so
that the window shows an address and the instructions (scripts/screenshot.sh calls it).

    screenshot.py linux|wine PROGRAM OUTPUT.png SCALE% [CLIPBOARD_TOOL.exe]
"""

import os
import shutil
import sys
import tempfile
from pathlib import Path

from steps import show_address_and_instructions
from x11 import VirtualDisplay, X11Desktop


def main(which, program, output, scale, tool=None):
    scale = int(scale)
    work = tempfile.mkdtemp(prefix="tarnwick-shot-")
    display = VirtualDisplay(work, size="%dx%d" % (1280 * scale // 100, 1024 * scale // 100))
    try:
        display.start_window_manager()
        if which == "wine":
            from wine import WineDesktop, make_prefix
            prefix = Path(work) / "wineprefix"
            make_prefix(prefix, program, dpi=96 * scale // 100)
            desktop = WineDesktop(Path(work), work, display, program, prefix, tool)
        else:
            desktop = X11Desktop(Path(work), work, display, program, {"QT_SCALE_FACTOR": str(scale / 100)})
        try:
            desktop.start()
            show_address_and_instructions(desktop)
            desktop.capture(output, *desktop.main_geometry())
        finally:
            desktop.close()
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)
    print(output)


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    main(*sys.argv[1:])
