"""Text reaching the controls the way a Chinese input method commits it: through IBus, from a test
engine (ibus_engine.py), with the program using Qt's IBus plugin."""

import pytest

from desktop import TimedOut
from expected import CAPTION, PROMPT_TITLE
from steps import check, ok, shot


def commit_into(desktop, ibus, text, what):
    """Has the input method commit text over whatever the focused control holds, then reads the
    control back."""
    commits = ibus.said("committed")
    ibus.commit(text)
    desktop.keys("ctrl+a", "F8")
    try:
        desktop.wait(lambda: ibus.said("committed") > commits, what)
    except TimedOut:
        raise TimedOut(what, "the input method committed nothing on F8", "it said last: %s" % ibus.last_said())
    check(what, text, desktop.read_focused(what))


@pytest.mark.input_method
@pytest.mark.needs("qt")
def test_text_committed_by_an_input_method(desktop, ibus):
    focused = ibus.said("focus-in")
    # Qt's IBus plugin finds the daemon through the address file it keeps in the user's home, so
    # the program shares the daemon's home, as on a desktop where both run as the same user.
    desktop.start(dict(ibus.environment, QT_IM_MODULE="ibus"))
    # The program's input context reaches the engine when Text1, where the focus starts, takes it.
    desktop.wait(lambda: ibus.said("focus-in") > focused, "the program's input context reaches IBus")
    ok("the program's input context reaches IBus")
    # Full-width digits, as a Chinese input method in its full-width mode commits them.
    commit_into(desktop, ibus, "２３４５", "a port committed by the input method arrives in Text1")
    desktop.reach("Combo1")
    commit_into(desktop, ibus, "手机内存", "a storage committed by the input method arrives in Combo1's field")
    desktop.press("Command1")
    desktop.expect_dialog(PROMPT_TITLE, "计算 opens the prompt")
    commit_into(desktop, ibus, "ftp://192.168.1.8:", "a prefix committed by the input method arrives in the prompt")
    desktop.keys("Return")
    desktop.expect_closed(PROMPT_TITLE, "Enter closes the prompt")
    desktop.clipboard_is("ftp://192.168.1.8:２３４５/sdcard0/", "the committed texts compose the address")
    ok("the committed texts compose the address")
    desktop.reach("Text2")
    commit_into(desktop, ibus, "地址：ftp://192.168.1.8:２３４５/sdcard0/",
                "a text committed by the input method arrives in Text2")
    shot(desktop, "input-method")
    desktop.close_by_frame(CAPTION)
    check("closing by the frame: the program ended normally", 0, desktop.expect_exit("closing by the frame"))
