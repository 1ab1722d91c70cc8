"""Steps the checks share: a check that passes or fails with what it saw, a screenshot of the
window, and the round that shows an address and the instructions."""

from desktop import Failure, show
from expected import ABOUT_TITLE, PROMPT_TITLE


def ok(name):
    print("ok: %s" % name)


def check(name, want, got):
    if want != got:
        raise Failure(name, "expected: %s" % show(want), "actual:   %s" % show(got))
    ok(name)


def shot(desktop, name):
    """A screenshot of the window and whatever dialog stands in front of it, where the desktop
    takes screenshots; it proves nothing by itself, so where it takes none the check says so and
    goes on."""
    path = str(desktop.shots / ("%s-%s.png" % (desktop.name, name)))
    try:
        if hasattr(desktop, "capture"):
            x, y, width, height = desktop.main_geometry()
            desktop.capture(path, max(x - 120, 0), max(y - 80, 0), width + 240, height + 200)
        else:
            desktop.screenshot(path)
    except NotImplementedError as why:
        print("no screenshot %s: %s" % (name, why))


def show_address_and_instructions(desktop):
    """计算 answered with the default, then 关于: the window shows an address and the instructions."""
    desktop.tab("Text1", "Command1", "space")
    desktop.expect_dialog(PROMPT_TITLE, "计算 opens the prompt")
    desktop.keys("Return")
    desktop.expect_closed(PROMPT_TITLE, "Enter answers the prompt")
    desktop.tab("Command1", "Command4", "space")
    desktop.expect_dialog(ABOUT_TITLE, "关于 opens the About box")
    desktop.keys("Return")
    desktop.expect_closed(ABOUT_TITLE, "Enter closes the About box")
