"""The program on screens of 150 and 200 per cent, with the density set as desktops set it: for the
Qt program, X11's Xft.dpi (144, 192; what Xfce, MATE and KDE write into the X resources) and
Qt's own scale factor; for Tarnwick.exe, Wine's LogPixels. After 计算 and 关于, so that it shows an
address and the instructions, the window's client area must be the design's size times the
scale. The screenshots stay for a look."""

import pytest

import expected
from steps import check, ok, show_address_and_instructions


# Qt's scale factor is the Qt program's alone.
DENSITIES = [pytest.param(("density", 150), id="density 150%"), pytest.param(("density", 200), id="density 200%"),
             pytest.param(("scale factor", 150), id="scale factor 150%", marks=pytest.mark.needs("qt")),
             pytest.param(("scale factor", 200), id="scale factor 200%", marks=pytest.mark.needs("qt"))]


@pytest.fixture(params=DENSITIES)
def scaled_desktop(request, backend, desktop_on):
    """The backend's desktop on a virtual screen grown with the scale, at that density: the
    desktop's density (Xft.dpi; Wine's LogPixels), or Qt's scale factor."""
    how, scale = request.param
    size = "%dx%d" % (1280 * scale // 100, 1024 * scale // 100)
    if how == "density":
        made = desktop_on(size=size, dpi=96 * scale // 100)
    else:
        made = desktop_on(size=size, qt_scale=scale / 100)
    made.scale = scale
    made.shot_name = "%s-%s-%d" % (backend, how.replace(" ", "-"), scale)
    return made


@pytest.mark.scaled
@pytest.mark.needs("x11")
def test_window_grows_with_the_density(scaled_desktop):
    desktop = scaled_desktop
    desktop.start()
    show_address_and_instructions(desktop)
    x, y, width, height = desktop.main_geometry()
    _, _, design_width, design_height = expected.client()
    want = (round(design_width * desktop.scale / 100), round(design_height * desktop.scale / 100))
    desktop.capture(str(desktop.shots / ("%s.png" % desktop.shot_name)), x, y, width, height)
    if abs(width - want[0]) > 1 or abs(height - want[1]) > 1:
        check("at %d %% the client area is %d × %d" % (desktop.scale, *want), want, (width, height))
    ok("%s: %d × %d" % (desktop.shot_name, width, height))
