"""Form1 used from outside, as a person uses it: the built program in a real window, mouse and
keyboard from outside, the clipboard read by another program, a screenshot at each step. Each test
starts the program afresh; a failed wait ends its test with what it saw."""

import threading

import pytest

import expected
from expected import ABOUT_TITLE, CAPTION, ERROR_TITLE, PROMPT_TITLE
from steps import check, ok, shot

DEFAULT_ADDRESS = "ftp://192.168.1.100:2121/sdcard1/"


def text2_through_the_window(desktop, what):
    """What Text2 holds, seen through the window: a mark typed at its end, and all of it copied."""
    desktop.reach("Text2")
    desktop.keys("ctrl+End")
    desktop.type_text("|")
    return desktop.read_focused(what)


def answer_prompt_with_enter(desktop, what):
    desktop.expect_dialog(PROMPT_TITLE, what)
    desktop.keys("Return")
    desktop.expect_closed(PROMPT_TITLE, "Enter closes the prompt")


def refuse_prompt(desktop):
    """Esc on the prompt: the prompt closes, the error box opens with the keyboard; Enter closes it."""
    desktop.keys("Escape")
    desktop.expect_dialog(ERROR_TITLE, "cancelling the prompt shows the error box, which has the keyboard",
                          replacing=PROMPT_TITLE)
    desktop.keys("Return")
    desktop.expect_closed(ERROR_TITLE, "Enter closes the error box")


def close_about(desktop):
    desktop.expect_dialog(ABOUT_TITLE, "关于 opens the About box, which has the keyboard")
    desktop.keys("Escape")
    desktop.expect_closed(ABOUT_TITLE, "Esc closes the About box")


@pytest.mark.mouse
@pytest.mark.needs("pointer", "x11")
def test_mouse(desktop):
    desktop.start()
    check("the window's client area stands at its design place and size", expected.client(), desktop.main_geometry())
    check("Label4 is empty at start", 1, desktop.colours_in("Label4"))
    shot(desktop, "start")

    desktop.clipboard_set("held by another program")
    desktop.click("Command1")
    desktop.expect_dialog(PROMPT_TITLE, "计算 opens the prompt, which has the keyboard")
    shot(desktop, "prompt")
    desktop.keys("Return")
    desktop.clipboard_is(DEFAULT_ADDRESS, "the default answer gives the memory-card address on the clipboard")
    ok("the default answer gives the memory-card address on the clipboard")
    desktop.expect_closed(PROMPT_TITLE, "the prompt closes")
    if "windows" in desktop.abilities:
        desktop.wait(lambda: desktop.x11_clipboard_get() == DEFAULT_ADDRESS, "Linux programs can paste the address too")
        ok("Linux programs can paste the address too")
    shot(desktop, "address")

    desktop.clipboard_set("kept through a refusal")
    desktop.click("Command1")
    desktop.expect_dialog(PROMPT_TITLE, "计算 opens the prompt again")
    refuse_prompt(desktop)
    check("a refusal leaves the clipboard as it was", "kept through a refusal", desktop.clipboard_get())
    check("a refusal leaves Text2 empty", "|", text2_through_the_window(desktop, "Text2's text after a refusal"))

    desktop.click("Command4")
    desktop.expect_dialog(ABOUT_TITLE, "关于 opens the About box, which has the keyboard")
    desktop.wait(lambda: desktop.colours_in("Label4") > 1, "the instructions show in Label4 while the About box is open")
    ok("the instructions show in Label4 while the About box is open")
    shot(desktop, "about")
    desktop.keys("Escape")
    desktop.expect_closed(ABOUT_TITLE, "Esc closes the About box")
    check("the instructions stay after the box closes", True, desktop.colours_in("Label4") > 1)
    shot(desktop, "instructions")

    desktop.clipboard_set("kept through Clear")
    desktop.click("Command2")
    desktop.wait(lambda: desktop.colours_in("Label4") == 1, "清除 empties Label4")
    ok("清除 empties Label4")
    check("清除 leaves the clipboard alone", "kept through Clear", desktop.clipboard_get())
    check("清除 empties Text2", "|", text2_through_the_window(desktop, "Text2's text after 清除"))
    shot(desktop, "cleared")

    desktop.click("Command3")
    desktop.expect_exit("退出")


@pytest.mark.keyboard
def test_keyboard(desktop):
    desktop.start()
    desktop.enter_exactly("8080", "8080 typed into Text1, where the focus starts, arrives")
    ok("8080 typed into Text1, where the focus starts, arrives")
    desktop.tab("Text1", "Combo1", "Down")
    check("Down in Combo1 steps from 内存卡 to 手机内存", expected.COMBO1_LIST[1],
          desktop.read_focused("Combo1's text after Down"))
    desktop.tab("Combo1", "Command1", "space")
    desktop.expect_dialog(PROMPT_TITLE, "Space on 计算 opens the prompt, which has the keyboard")
    desktop.enter_exactly("ftp://10.0.0.8:", "a prefix typed into the prompt arrives")
    ok("a prefix typed into the prompt arrives")
    desktop.keys("Return")
    desktop.clipboard_is("ftp://10.0.0.8:8080/sdcard0/", "typed port, picked storage and typed prefix compose the address")
    ok("typed port, picked storage and typed prefix compose the address")
    desktop.expect_closed(PROMPT_TITLE, "the prompt closes")

    # Enter presses the focused button, as Space does; Esc presses none. Pressing 关于 leaves the
    # keyboard there.
    for key in ("Return", "KP_Enter", "Escape"):
        desktop.press("Command4")
        close_about(desktop)
        desktop.tab("Command4", "Command1", key)
        if key == "Escape":
            # Whatever Esc ran would show before the About box that this press opens, and fail
            # the wait below as a window nobody expected.
            desktop.press("Command4")
            close_about(desktop)
            ok("Esc on 计算 runs no command")
        else:
            desktop.expect_dialog(PROMPT_TITLE, "%s on 计算 presses it: the prompt opens" % key)
            ok("%s on 计算 presses it: the prompt opens" % key)
            refuse_prompt(desktop)

    # What is entered into Combo1 stays as entered: nothing completes "内" to an entry; a text that
    # differs from an entry by a trailing space is "other".
    for storage, what in (("内", '"内" entered into Combo1 is not completed'),
                          ("内存卡 ", '"内存卡 " with a trailing space gives the root path')):
        desktop.reach("Combo1")
        desktop.enter_exactly(storage, "%r entered into Combo1 arrives" % storage)
        desktop.press("Command1")
        answer_prompt_with_enter(desktop, "计算 opens the prompt")
        desktop.clipboard_is("ftp://192.168.1.100:8080/", what)
        ok(what)
    shot(desktop, "typed")

    desktop.close_by_frame(CAPTION)
    desktop.expect_exit("the frame's close button")


@pytest.mark.keyboard
def test_keyboard_alone(desktop):
    """The whole round by keyboard alone, on every desktop, the compositor's included."""
    desktop.start()
    desktop.enter_exactly("8080", "8080 typed into Text1, where the focus starts, arrives")
    ok("8080 typed into Text1, where the focus starts, arrives")
    desktop.tab("Text1", "Combo1", "Down")
    check("Tab reaches Combo1, and Down steps from 内存卡 to 手机内存", "手机内存", desktop.read_focused("Combo1's text"))
    desktop.tab("Combo1", "Command1", "space")
    desktop.expect_dialog(PROMPT_TITLE, "Space on 计算 opens the prompt, which has the keyboard")
    shot(desktop, "keyboard-prompt")
    desktop.keys("ctrl+a")
    desktop.type_text("ftp://10.0.0.9:")
    desktop.keys("Return")
    desktop.expect_closed(PROMPT_TITLE, "Enter answers the prompt")
    desktop.clipboard_is("ftp://10.0.0.9:8080/sdcard0/", "the address is on the clipboard")
    ok("Enter answers the prompt: the address is on the clipboard")
    shot(desktop, "keyboard-address")

    # Back in the window the focus is on 计算 again: Tab, Enter on 清除; on to 关于, Enter.
    desktop.tab("Command1", "Command2", "Return")
    desktop.tab("Command2", "Command4", "Return")
    desktop.expect_dialog(ABOUT_TITLE, "Enter on 关于, after 清除, opens the About box")
    shot(desktop, "keyboard-about")
    desktop.keys("Return")
    desktop.expect_closed(ABOUT_TITLE, "Enter closes the About box")
    check("清除 and 关于 leave the clipboard alone", "ftp://10.0.0.9:8080/sdcard0/", desktop.clipboard_get())
    desktop.tab("Command4", "Command3", "space")
    desktop.expect_exit("Space on 退出")


# --- whatever is pasted ----------------------------------------------------------------------------
# Each case pastes a port into Text1, a storage text into Combo1 and a prefix into the prompt; the
# clipboard must then hold exactly the address given. Where a control keeps something other than
# what was pasted into it (a single-line box keeps one line), the case says what it keeps, on the
# desktops of an ability where it does.

LONG_PREFIX = "ftp://" + "a" * 20000 + ":"
LONG_PORT = "9" * 10000

# name, prefix, port, storage, the address; where the controls of a desktop of some ability keep
# something else, what they keep, (prefix, port, storage), and the address, by ability. Windows'
# single-line edits (Text1, Combo1's field, the prompt's answer) keep a pasted text's first line.
PASTED = [
    ("a 20,000-character prefix", LONG_PREFIX, "2121", "内存卡", LONG_PREFIX + "2121/sdcard1/", {}),
    ("a 10,000-character port", "ftp://192.168.1.5:", LONG_PORT, "手机内存",
     "ftp://192.168.1.5:" + LONG_PORT + "/sdcard0/", {}),
    ("emoji, CJK Extension B and combining marks", "ftp://\U0001F4F1\U00020000e\u0301:", "2121\U00020001",
     "内存卡\u0301", "ftp://\U0001F4F1\U00020000e\u0301:2121\U00020001/", {}),
    ("right-to-left marks", "ftp://\u200f192.168.1.5\u200e:", "\u202e2121", "\u200f手机内存",
     "ftp://\u200f192.168.1.5\u200e:\u202e2121/", {}),
    ("control characters", "ftp://a\x01b\x7f\tc:", "21\x0721", "其\x1b它", "ftp://a\x01b\x7f\tc:21\x0721/", {}),
    ("a prefix of spaces only", "   ", "2121", "内存卡", "   2121/sdcard1/", {}),
    ("several lines", "ftp://10.0.0.1:\nsecond line", "21\n21", "内存卡\n", "ftp://10.0.0.1:\nsecond line21\n21/",
     {"windows": (("ftp://10.0.0.1:", "21", "内存卡"), "ftp://10.0.0.1:21/sdcard1/")}),
    ("no-break spaces and other line breaks", "ftp://10.0.0.1\u00a0:\u2028", "21\r\n21\r", "\u00a0内存卡\u2029",
     "ftp://10.0.0.1\u00a0:\u202821\r\n21\r/",
     {"windows": (("ftp://10.0.0.1\u00a0:\u2028", "21", "\u00a0内存卡\u2029"), "ftp://10.0.0.1\u00a0:\u202821/")}),
]


def as_kept(desktop, prefix, port, storage, address, elsewhere):
    """What the desktop's controls keep of a case, and the address they then give."""
    for ability, kept in elsewhere.items():
        if ability in desktop.abilities:
            return kept
    return (prefix, port, storage), address


def compute_pasted(desktop, case):
    """Pastes a case's port, storage and prefix into a running program and computes: the clipboard
    must then hold exactly the address the case gives."""
    held, address = as_kept(desktop, *case[1:])
    prefix, port, storage = case[1:4]
    desktop.reach("Text1")
    check("the port pasted into Text1 arrives as kept", held[1],
          desktop.enter_text(port, "the port pasted into Text1 arrives", paste=True))
    desktop.reach("Combo1")
    check("the storage pasted into Combo1 arrives as kept", held[2],
          desktop.enter_text(storage, "the storage pasted into Combo1 arrives", paste=True))
    desktop.press("Command1")
    desktop.expect_dialog(PROMPT_TITLE, "the prompt opens")
    check("the prefix pasted into the prompt arrives as kept", held[0],
          desktop.enter_text(prefix, "the prefix pasted into the prompt arrives", paste=True))
    desktop.keys("Return")
    desktop.expect_gone(PROMPT_TITLE, "Enter closes the prompt")
    # Wine's multi-line edit lays out a long unbroken line in time that grows with the square of
    # its length (a 10,000-digit line takes about 14 s), so a long address is given longer.
    desktop.clipboard_is(address, "%s: the clipboard holds exactly the composed address" % case[0],
                         timeout=20 + len(address) / 100)
    ok("%s: the clipboard holds exactly the composed address" % case[0])
    desktop.expect_closed(PROMPT_TITLE, "the main window has the keyboard back")


@pytest.mark.pasted
@pytest.mark.parametrize("case", PASTED, ids=[case[0] for case in PASTED])
def test_pasted(desktop, case):
    desktop.start()
    compute_pasted(desktop, case)
    shot(desktop, "pasted")


@pytest.mark.pasted
def test_every_paste_in_one_program(desktop):
    """All the pasted cases in turn in one program, as a user who keeps it open: each address
    replaces the one before it in Text2 (the program copies Text2's text read back from the box, so
    the clipboard shows what Text2 holds), whatever a case before left in the controls; then 退出
    ends the program normally."""
    desktop.start()
    for case in PASTED:
        compute_pasted(desktop, case)
    shot(desktop, "pasted-in-one")
    desktop.press("Command3")
    desktop.expect_exit("退出, after every case")


@pytest.mark.pasted
def test_a_paste_the_program_gets_to_late_arrives(desktop):
    """On a busy machine the program handles the paste keys a while after they were pressed: what it
    then holds is read back as pasted."""
    desktop.start()
    desktop.reach("Text1")
    desktop.program.pause()
    later = threading.Timer(2, desktop.program.resume)
    later.start()
    try:
        held = desktop.enter_text("8080", "the port pasted into the paused program arrives", paste=True)
    finally:
        later.cancel()
        desktop.program.resume()
    check("the port pasted while the program was paused arrives", "8080", held)


# --- the address outlives the program --------------------------------------------------------------


def compute_and_end(desktop, prefix, way, manager=None):
    """Computes the address for prefix (port and storage as they start), then ends the program by
    way, 退出 or the frame. Before that another program puts an older text on the clipboard: what a
    manager that missed the address would bring back. The prefix is typed and not read back:
    reading it back would copy it just before the program copies the address, and the address
    checked next holds the prefix, so it checks the typing as well."""
    address = prefix + "2121/sdcard1/"
    desktop.start()
    desktop.clipboard_set("an older text, %s" % way)
    desktop.press("Command1")
    desktop.expect_dialog(PROMPT_TITLE, "计算 opens the prompt")
    desktop.keys("ctrl+a", "BackSpace")
    desktop.type_text(prefix)
    desktop.keys("Return")
    desktop.clipboard_is(address, "the address is on the clipboard before %s" % way)
    ok("the address is on the clipboard before %s" % way)
    desktop.expect_closed(PROMPT_TITLE, "the prompt closes")
    if manager is not None:
        desktop.wait(lambda: manager.has_taken(address), "the clipboard manager has taken the address")
    if way == "退出":
        desktop.press("Command3")
    else:
        desktop.close_by_frame(CAPTION)
    desktop.expect_exit("%s, with the address on the clipboard" % way)
    return address


@pytest.mark.manager
@pytest.mark.needs("qt", "clipboard_manager")
@pytest.mark.parametrize("way", ["退出", "closing by the frame"])
def test_address_outlives_the_program_through_a_clipboard_manager(desktop, clipboard_manager, way):
    """On Linux desktops the program that owns the clipboard serves it, so when the Qt program ends
    the address stays only if a clipboard manager takes it over: on X11 Qt hands it over as the
    program ends normally, as both ways out do; on Wayland the manager keeps a copy of every text
    and serves the last one once its owner has gone."""
    address = compute_and_end(desktop, "ftp://10.0.7.%d:" % (1 if way == "退出" else 2), way, clipboard_manager)
    desktop.clipboard_is(address, "the address outlives the program ended by %s" % way, program_may_end=True)
    ok("the address outlives the program ended by %s" % way)


@pytest.mark.manager
@pytest.mark.needs("qt", "bare_clipboard")
def test_without_a_clipboard_manager_the_address_goes_with_the_program(desktop):
    compute_and_end(desktop, "ftp://10.0.7.9:", "退出")
    desktop.clipboard_is(None, "with no clipboard manager the address goes with the program", program_may_end=True)
    ok("with no clipboard manager the address goes with the program: nobody serves the clipboard")


@pytest.mark.manager
@pytest.mark.needs("windows")
@pytest.mark.parametrize("way", ["退出", "closing by the frame"])
def test_address_stays_on_the_windows_clipboard_after_the_program(desktop, way):
    """Windows keeps what a program put on the clipboard after the program ends: read by another
    Windows program in the same session once Tarnwick.exe has gone. (Who then serves it to X11
    programs is Wine's bridge and the clipboard manager, not Tarnwick.exe.)"""
    address = compute_and_end(desktop, "ftp://10.0.7.%d:" % (1 if way == "退出" else 2), way)
    check("the address outlives the program ended by %s" % way, address, desktop.clipboard_get())


@pytest.mark.keyboard
@pytest.mark.needs("windows")
@pytest.mark.parametrize("locale, code_page", [("zh_CN.UTF-8", 936), ("en_US.UTF-8", 1252)])
def test_the_same_addresses_under_chinese_and_western_code_pages(desktop, locales, locale, code_page):
    """Tarnwick.exe is a Unicode program: under a Chinese system (code page 936) and a Western one
    (1252) the same Chinese storage texts give the same addresses."""
    desktop.start({"LANG": locale, "LC_ALL": locale})
    check("under %s Windows' code page is %d" % (locale, code_page), code_page, desktop.code_page())
    for storage, address in (("手机内存", "ftp://192.168.1.100:2121/sdcard0/"),
                             ("其它", "ftp://192.168.1.100:2121/"),
                             ("内存卡", "ftp://192.168.1.100:2121/sdcard1/")):
        desktop.reach("Combo1")
        desktop.enter_exactly(storage, "%s entered into Combo1 arrives" % storage)
        desktop.press("Command1")
        answer_prompt_with_enter(desktop, "计算 opens the prompt")
        desktop.clipboard_is(address, "%s gives %s" % (storage, address))
        ok("under code page %d, %s gives %s" % (code_page, storage, address))
    desktop.press("Command3")
    desktop.expect_exit("退出")


@pytest.mark.icon
@pytest.mark.needs("x11")
def test_the_window_manager_gets_the_icon_in_every_size(desktop):
    """The task bar and the window's frame show the program's icon: every size of it, each on its
    white ground with the orange arcs and the black cup."""
    desktop.start()
    icon = desktop.wait(desktop.window_icon, "the window gives the window manager its icon")
    sizes = expected.WINDOW_ICON["windows" if "windows" in desktop.abilities else "qt"]
    check("the icon comes in every size", [(size, size) for size in sizes], sorted(icon))
    colours = {name: int(expected.WINDOW_ICON[name], 16) for name in ("ground", "arc", "cup")}
    for (size, _), pixels in sorted(icon.items()):
        check("the %d-pixel icon starts on its ground and shows the arcs and the cup" % size, [True] * 3,
              [pixels[0] == colours["ground"], colours["arc"] in pixels, colours["cup"] in pixels])
