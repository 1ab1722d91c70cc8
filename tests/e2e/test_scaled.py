"""The program on screens of 150 and 200 per cent (Qt's scale factor; Wine's LogPixels 144 and
192), after 计算 and 关于 so that it shows an address and the instructions: the window's client
area must be the design's size times the scale. The screenshots stay for a look."""

import pytest

import expected
from steps import check, ok, show_address_and_instructions


@pytest.fixture(params=[150, 200], ids=lambda scale: "%d%%" % scale)
def scaled_desktop(request, backend, shots, tmp_path):
    """The backend's desktop on a virtual screen grown with the scale, at that density."""
    from x11 import VirtualDisplay, X11Desktop
    scale = request.param
    display = VirtualDisplay(str(tmp_path), size="%dx%d" % (1280 * scale // 100, 1024 * scale // 100))
    display.start_window_manager()
    program = request.config.getoption("--program")
    if backend == "wine":
        from wine import WineDesktop, make_prefix
        prefix = tmp_path / "wineprefix"
        make_prefix(prefix, program, dpi=96 * scale // 100)
        made = WineDesktop(shots, str(tmp_path), display, program, prefix, request.config.getoption("--clipboard-tool"))
    else:
        made = X11Desktop(shots, str(tmp_path), display, program, {"QT_SCALE_FACTOR": str(scale / 100)})
    made.scale = scale
    yield made
    made.close()
    display.close()


@pytest.mark.scaled
@pytest.mark.needs("pointer")
def test_window_grows_with_the_density(scaled_desktop):
    desktop = scaled_desktop
    desktop.start()
    show_address_and_instructions(desktop)
    x, y, width, height = desktop.main_geometry()
    _, _, design_width, design_height = expected.client()
    want = (round(design_width * desktop.scale / 100), round(design_height * desktop.scale / 100))
    desktop.capture(str(desktop.shots / ("%s-%d.png" % (desktop.name, desktop.scale))), x, y, width, height)
    if abs(width - want[0]) > 1 or abs(height - want[1]) > 1:
        check("at %d %% the client area is %d × %d" % (desktop.scale, *want), want, (width, height))
    ok("at %d %%: %d × %d" % (desktop.scale, width, height))
