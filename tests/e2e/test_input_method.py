"""Text reaching the controls the way a Chinese input method commits it: through IBus, from a test
engine (ibus_engine.py), with the program using Qt's IBus plugin; and typed as Chinese users type
it, through fcitx5 and its Pinyin engine, each word's pinyin key by key and the word chosen from the
candidate list, with the program using Qt's fcitx plugin."""

import pytest

from desktop import TimedOut
from expected import CAPTION, PROMPT_TITLE
from steps import check, ok, shot


def commit_into(desktop, ibus, text, what):
    """Has the input method commit text over whatever the focused control holds, then reads the
    control back."""
    commits = ibus.said("committed")
    ibus.commit(text)
    desktop.select_all("%s: Ctrl+A selects what the control held" % what)
    desktop.keys("F8")
    try:
        desktop.wait(lambda: ibus.said("committed") > commits, what)
    except TimedOut:
        raise TimedOut(what, "the input method committed nothing on F8", "it said last: %s" % ibus.last_said())
    check(what, text, desktop.read_focused(what, paced=True))


# Fields reached by pointer: Qt's IBus plugin hands each key to IBus and goes on while IBus
# answers, and a key sent just after a Tab that leaves a field can reach the control the Tab moved
# to before the Tab itself does (seen on Wayland: after Shift+Tab into Combo1 through 关于, Ctrl+A or
# F8 went to 关于). Keys at a person's pace keep their order; a drive's do not.
@pytest.mark.input_method
@pytest.mark.needs("pointer", "qt", "primary_selection")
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
    desktop.expect_exit("closing by the frame")


def pinyin_on(desktop, fcitx5, contexts, what):
    """Waits until the program has its contexts-th input context with fcitx5 (one for each window
    that has taken the keyboard) and Pinyin is on in the focused field."""
    try:
        desktop.wait(lambda: fcitx5.contexts() == contexts and fcitx5.active(), what)
    except TimedOut:
        raise TimedOut(what, "input contexts: %d of %d" % (fcitx5.contexts(), contexts),
                       "Pinyin on: %s" % fcitx5.active())


def type_pinyin(desktop, words, what):
    """Types each word's pinyin key by key and chooses the word from the candidates: Space takes the
    first, a digit the one of that number. Replaces what the focused field held; returns what it
    then holds."""
    desktop.keys("ctrl+a", "BackSpace")
    for pinyin, choose in words:
        desktop.type_text(pinyin)
        desktop.keys(choose)
    return desktop.read_focused(what, paced=True)


@pytest.mark.input_method
@pytest.mark.needs("qt", "primary_selection")
def test_pinyin_chosen_from_the_candidates_in_every_field(desktop, fcitx5):
    desktop.start(dict(fcitx5.environment, QT_IM_MODULE="fcitx"))
    pinyin_on(desktop, fcitx5, 1, "Pinyin is on in Text1, where the focus starts")
    check("duankou, then Space, puts 端口 into Text1", "端口",
          type_pinyin(desktop, [("duankou", "space")], "Text1 read back"))
    desktop.reach("Combo1")
    pinyin_on(desktop, fcitx5, 1, "Pinyin is on in Combo1's field")
    check("shouji, 1, neicun, Space put 手机内存 into Combo1's field", "手机内存",
          type_pinyin(desktop, [("shouji", "1"), ("neicun", "space")], "Combo1's field read back"))
    # Qt's fcitx plugin hands each key pressed in a field to fcitx5 and, unless fcitx5 takes it,
    # hands it back to the control that had the keyboard when it was pressed. A Space sent right
    # after the Tabs that leave the field goes back to the field, not to the button the Tabs reach
    # (seen on Wayland). A person's Space comes once the button has the keyboard, when the
    # program tells fcitx5 that the focused control takes no input method; the drive waits for it.
    desktop.press("Command1", ready=fcitx5.left_out)
    desktop.expect_dialog(PROMPT_TITLE, "计算 opens the prompt")
    pinyin_on(desktop, fcitx5, 2, "Pinyin is on in the prompt's answer")
    check("wangzhi, then Space, answers the prompt with 网址", "网址",
          type_pinyin(desktop, [("wangzhi", "space")], "the prompt's answer read back"))
    desktop.keys("Return")
    desktop.expect_closed(PROMPT_TITLE, "Enter closes the prompt")
    desktop.clipboard_is("网址端口/sdcard0/", "the words chosen compose the address, 手机内存 the phone's memory")
    ok("the words chosen compose the address, 手机内存 the phone's memory")
    desktop.reach("Text2")
    pinyin_on(desktop, fcitx5, 1, "Pinyin is on in Text2, the prompt's context gone with it")
    check("dizhi, then Space, puts 地址 into Text2", "地址", type_pinyin(desktop, [("dizhi", "space")], "Text2 read back"))
    shot(desktop, "pinyin")
    desktop.close_by_frame(CAPTION)
    desktop.expect_exit("closing by the frame")
