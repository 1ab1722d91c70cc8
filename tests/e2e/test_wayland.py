"""The Qt program natively on Wayland, as the compositor sees it: its application id, its size, its
frame, no X11 anywhere, and closing by the compositor (as a window's close button does) ending it,
every time: Qt's Wayland plugin could once hang as the program ended, after the window had gone."""

import re
import subprocess

import pytest

import expected
from desktop import Failure
from steps import check, shot


@pytest.mark.compositor
@pytest.mark.needs("wayland")
def test_the_window_as_the_compositor_has_it(desktop):
    desktop.start()
    window = desktop.window(expected.CAPTION)
    check("its application id is %s" % expected.APP_ID, expected.APP_ID, window["app_id"])
    _, _, width, height = expected.client()
    check("the compositor placed it; its client area has the design's size", (width, height), window["rect"][2:])
    shot(desktop, "start")
    log = open(desktop.program.log_path, "rb").read().decode(errors="replace")
    check("no X11 in the program's messages", [], [line for line in log.splitlines() if "xcb" in line.lower()])
    desktop.close_by_frame(expected.CAPTION)
    desktop.expect_exit("closing by the compositor")


@pytest.mark.compositor
@pytest.mark.needs("native_wayland")
def test_the_window_and_its_frame_as_the_program_tells_the_compositor(desktop):
    """What the program tells the compositor, read from the Wayland protocol itself (WAYLAND_DEBUG):
    its title and application id, and the window the compositor manages. Where the compositor
    offers to draw frames (xdg-decoration: sway, KDE) it leaves that to the compositor, and the
    window is the design's client area; where it does not (GNOME's mutter), the program draws its own frame
    round the client area, a title bar above it and a border."""
    desktop.start({"WAYLAND_DEBUG": "1"})
    _, _, width, height = expected.client()
    check("the client area has the design's size", (width, height), desktop.client_size())
    said = open(desktop.program.log_path, "rb").read().decode(errors="replace")
    check("the title it gives the compositor", [expected.CAPTION], re.findall(r'xdg_toplevel@\d+\.set_title\("([^"]*)"\)', said))
    check("the application id it gives the compositor", [expected.APP_ID],
          re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', said))
    geometry = [tuple(map(int, found)) for found in
                re.findall(r"xdg_surface@\d+\.set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\)", said)]
    if not geometry:
        raise Failure("the program tells the compositor its window's geometry", "it never did")
    _, _, window_width, window_height = geometry[-1]
    modes = re.findall(r"zxdg_toplevel_decoration_v1@\d+\.configure\((\d+)\)", said)
    if '"zxdg_decoration_manager_v1"' in said:
        check("the compositor offers to draw the frame: the program leaves the choice to it or asks for it", True,
              bool(re.search(r"zxdg_toplevel_decoration_v1@\d+\.(unset_mode\(\)|set_mode\(2\))", said)))
        check("the compositor draws it (server side, mode 2)", "2", modes[-1] if modes else None)
        check("the window the compositor frames is the client area", (width, height), (window_width, window_height))
    else:
        border = window_width - width
        check("the compositor draws no frames: the program's own frame has a border round the client area",
              True, border > 0 and border % 2 == 0)
        check("and a title bar above it, taller than the border", True, window_height - height - border // 2 > border)
    desktop.close_by_frame(expected.CAPTION)
    desktop.expect_exit("closing by the compositor")


@pytest.mark.compositor
@pytest.mark.needs("qt")
def test_closing_by_the_compositor_ends_the_program_every_time(desktop):
    ended, why = 0, []
    for _ in range(10):
        desktop.start()
        desktop.close_by_frame(expected.CAPTION)
        try:
            desktop.expect_exit("closing by the compositor")
            ended += 1
        except Failure as failure:
            why.append(str(failure))
            desktop.end_program()
    check("closing the window from the compositor ends the program normally, every time of 10", (10, []), (ended, why))


@pytest.mark.compositor
@pytest.mark.needs("wayland")
def test_at_the_outputs_scale_of_2(desktop_at_scale_2):
    """At an output scale of 2, as a Wayland desktop sets a high density: the window keeps the
    design's size in the compositor's logical pixels and is drawn with twice as many pixels."""
    desktop = desktop_at_scale_2
    desktop.start()
    x, y, width, height = desktop.window(expected.CAPTION)["rect"]
    _, _, design_width, design_height = expected.client()
    check("in logical pixels the client area has the design's size", (design_width, design_height), (width, height))
    path = str(desktop.shots / "wayland-scale-2.png")
    desktop.capture(path, x, y, width, height)
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    check("drawn at twice the pixels", "%d %d" % (2 * design_width, 2 * design_height), size.stdout.strip())
    desktop.close_by_frame(expected.CAPTION)
    desktop.expect_exit("closing by the compositor")
