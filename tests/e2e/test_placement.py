"""Where the window opens, under a window manager: at its design place whenever the whole window,
frame included, fits on the screen; otherwise moved just enough, its size kept, so that every
button is within reach. Screens as people have them: small laptop screens at high density."""

import pytest

import expected
from desktop import TimedOut
from steps import check, ok

PANEL = 40  # a task bar along the bottom, as desktops have

SCREENS = [
    # width, height, density in per cent, whether the design place fits above the task bar
    pytest.param(1280, 720, 150, False, id="1280x720 at 150%"),
    pytest.param(1366, 768, 125, True, id="1366x768 at 125%"),
    pytest.param(1920, 1080, 200, False, id="1920x1080 at 200%"),
    pytest.param(1024, 768, 100, True, id="1024x768 at 100%"),
]


@pytest.fixture
def screen_desktop(request, desktop_on):
    width, height, scale, _ = request.param
    return desktop_on(size="%dx%d" % (width, height), dpi=96 * scale // 100, task_bar=PANEL)


@pytest.mark.placement
@pytest.mark.needs("pointer", "x11")
@pytest.mark.parametrize("screen_desktop, width, height, scale, fits",
                         [pytest.param(p.values, *p.values, id=p.id) for p in SCREENS], indirect=["screen_desktop"])
def test_the_whole_window_opens_on_the_screen(screen_desktop, width, height, scale, fits):
    desktop = screen_desktop
    desktop.start()
    work_height = height - PANEL

    def whole_on_screen():
        frame = desktop.frame_geometry()
        return frame != desktop.main_geometry() and frame[0] >= 0 and frame[1] >= 0 and \
            frame[0] + frame[2] <= width and frame[1] + frame[3] <= work_height

    # The window manager frames the window after it maps, and the program may then move it.
    try:
        desktop.wait(whole_on_screen, "the whole window, frame included, comes to stand on the screen")
    except TimedOut:
        check("the whole window, frame included, is on the %d × %d screen, above its task bar" % (width, height),
              "within 0, 0, %d, %d" % (width, work_height), "frame at %s" % (desktop.frame_geometry(),))
    ok("the whole window, frame included, is on the %d × %d screen, above its task bar" % (width, height))
    x, y, client_width, client_height = desktop.main_geometry()
    frame = desktop.frame_geometry()
    _, _, design_width, design_height = expected.client()
    want = (round(design_width * scale / 100), round(design_height * scale / 100))
    if abs(client_width - want[0]) > 1 or abs(client_height - want[1]) > 1:
        check("its size is the design's at %d %%" % scale, want, (client_width, client_height))
    shot_name = "placement-%dx%d-%d" % (width, height, scale)
    if fits:
        check("it stands at its design place", expected.client(96 * scale // 100)[:2], (x, y))
    for button in ("Command1", "Command2", "Command3", "Command4"):
        bx, by, bw, bh = expected.rect(button, 96 * scale // 100)
        check("%s is on the screen, above the task bar" % expected.text_of(button), True,
              x + bx >= 0 and y + by >= 0 and x + bx + bw <= width and y + by + bh <= work_height)
    # Within reach: a click on 关于 opens the About box.
    desktop.click_at(button_centre(x, y, "Command4", 96 * scale // 100))
    desktop.expect_dialog(expected.ABOUT_TITLE, "a click on 关于 opens the About box")
    desktop.keys("Return")
    desktop.expect_closed(expected.ABOUT_TITLE, "Enter closes the About box")
    # Taken once the window has been drawn anew where it stands: the About box has come and gone.
    desktop.screenshot(str(desktop.shots / ("%s-%s.png" % (desktop.name, shot_name))))
    ok("%s: client area at %d, %d, frame %s" % (shot_name, x, y, frame))


def button_centre(x, y, name, dpi):
    bx, by, bw, bh = expected.rect(name, dpi)
    return x + bx + bw // 2, y + by + bh // 2


# Two screens side by side, the first listed the primary one, at the desktop's origin as Windows has
# it: (x, y, width, height) each, and the one the window must stand on, whole. The screen the window
# opens on is the one that holds its design place (502, 291 at 100 %), else the one nearest to it,
# whichever is the primary.
TWO_SCREENS = [
    pytest.param([(0, 0, 480, 768), (480, 0, 640, 480)], 1, id="the design place on the second screen"),
    pytest.param([(0, 0, 560, 100), (560, 0, 800, 600)], 1, id="the design place on no screen, nearest the second"),
]


@pytest.fixture
def two_screen_desktop(request, desktop_on):
    return desktop_on(monitors=request.param)


@pytest.mark.placement
@pytest.mark.needs("pointer", "x11")
@pytest.mark.parametrize("two_screen_desktop, screens, chosen",
                         [pytest.param(p.values[0], *p.values, id=p.id) for p in TWO_SCREENS],
                         indirect=["two_screen_desktop"])
def test_the_window_opens_whole_on_the_screen_of_its_design_place(two_screen_desktop, screens, chosen):
    """Both programs, on an X11 display of two screens: two outputs side by side through RandR."""
    desktop = two_screen_desktop
    desktop.start()
    left, top, width, height = screens[chosen]

    def whole_on_it():
        frame = desktop.frame_geometry()
        return frame != desktop.main_geometry() and frame[0] >= left and frame[1] >= top and \
            frame[0] + frame[2] <= left + width and frame[1] + frame[3] <= top + height

    try:
        desktop.wait(whole_on_it, "the whole window, frame included, comes to stand on screen %d" % (chosen + 1))
    except TimedOut:
        check("the whole window, frame included, is on screen %d" % (chosen + 1),
              "within %d, %d, %d × %d" % (left, top, width, height), "frame at %s" % (desktop.frame_geometry(),))
    x, y, _, _ = desktop.main_geometry()
    desktop.click_at(button_centre(x, y, "Command4", 96))
    desktop.expect_dialog(expected.ABOUT_TITLE, "a click on 关于 opens the About box")
    desktop.keys("Return")
    desktop.expect_closed(expected.ABOUT_TITLE, "Enter closes the About box")
    desktop.screenshot(str(desktop.shots / ("%s-two-screens-%d.png" % (desktop.name, chosen))))
    ok("on screen %d: client area at %d, %d, frame %s" % (chosen + 1, x, y, desktop.frame_geometry()))
