"""The Qt program natively on Wayland, as the compositor sees it: its application id, its size, no
X11 anywhere, and closing by the compositor (as a window's close button does) ending it, every time:
Qt's Wayland plugin could once hang as the program ended, after the window had gone."""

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
@pytest.mark.needs("wayland")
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
def test_at_the_outputs_scale_of_2(request, shots, tmp_path):
    """At an output scale of 2, as a Wayland desktop sets a high density: the window keeps the
    design's size in the compositor's logical pixels and is drawn with twice as many pixels."""
    from wayland import Sway, WaylandDesktop
    import subprocess
    compositor = Sway(str(tmp_path), request.config.getoption("--keyboard"), scale=2)
    desktop = WaylandDesktop(shots, str(tmp_path), compositor, request.config.getoption("--program"))
    try:
        desktop.start()
        x, y, width, height = desktop.window(expected.CAPTION)["rect"]
        _, _, design_width, design_height = expected.client()
        check("in logical pixels the client area has the design's size", (design_width, design_height), (width, height))
        path = str(shots / "wayland-scale-2.png")
        compositor.run("grim", "-g", "%d,%d %dx%d" % (x, y, width, height), path, check=True)
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
        check("drawn at twice the pixels", "%d %d" % (2 * design_width, 2 * design_height), size.stdout.strip())
        desktop.close_by_frame(expected.CAPTION)
        desktop.expect_exit("closing by the compositor")
    finally:
        desktop.close()
        compositor.close()
