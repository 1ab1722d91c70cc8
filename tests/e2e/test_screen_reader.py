"""The program as a screen reader receives it, through AT-SPI: the window, each input with its role
and the label that names it, the four buttons, the focus moving along the tab order as Tab is
pressed from outside, and the instructions in Label4 after 关于 is pressed through the button's
accessible action. The accessibility bus is started by D-Bus itself, on the session bus of the
test, as on a desktop. A read that AT-SPI answers with an error fails the check: a tree that could
not be read shows nothing, and nothing is not proof. The tree is read once the windows stand (a
dialog is read once it has the keyboard, gone once its window has gone), not while they change."""

import os
import time

import pytest

import expected
from desktop import WAIT
from steps import check

LABELS = {"Text1": "text", "Combo1": "combo box", "Text2": "text"}


def application(pyatspi):
    """The program's node on the accessibility bus, or None while it has none."""
    registry = pyatspi.Registry.getDesktop(0)
    for i in range(registry.childCount):
        child = registry.getChildAtIndex(i)
        if child is not None and child.name == "tarnwick":
            return child
    return None


def descendants(node):
    """Every object under node."""
    for child in [node.getChildAtIndex(i) for i in range(node.childCount)]:
        if child is None:
            raise AssertionError("AT-SPI gave no object for a child of %r" % node.name)
        yield child
        yield from descendants(child)


def top_level(app, title):
    """The program's window or dialog named title (a child of the application), or None."""
    return next((node for node in (app.getChildAtIndex(i) for i in range(app.childCount))
                 if node is not None and node.name == title), None)


def start_read(desktop, accessibility_bus, env=None):
    """Starts the program with its accessibility bridge on; gives pyatspi and the program's node.
    The reader and the program meet on the test's session bus."""
    os.environ.update(DBUS_SESSION_BUS_ADDRESS=accessibility_bus.address)
    import pyatspi
    desktop.start(dict(env or {}, DBUS_SESSION_BUS_ADDRESS=accessibility_bus.address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    app = desktop.wait(lambda: application(pyatspi), "the program appears on the accessibility bus")
    return pyatspi, app


def open_dialog(desktop, app, title, what, replacing=None):
    """Waits until the dialog titled title has the keyboard, and gives its node."""
    desktop.expect_dialog(title, what, replacing=replacing)
    return desktop.wait(lambda: top_level(app, title), "%s: the screen reader finds it" % what)


def closed_dialog(desktop, app, title, what):
    """Waits until the dialog titled title has gone, and the screen reader finds it gone too."""
    desktop.expect_closed(title, what)
    desktop.wait(lambda: top_level(app, title) is None, "%s: gone for the screen reader too" % what)


@pytest.mark.screen_reader
@pytest.mark.needs("qt")
def test_read_through_atspi(desktop, accessibility_bus):
    pyatspi, app = start_read(desktop, accessibility_bus)
    from gi.repository import GLib

    def labelled_by(node):
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                return [relation.getTarget(i).name for i in range(relation.getNTargets())]
        return []

    def described(node):
        """How a screen reader names a focused object: its label, else its name; with its role."""
        if node.getRoleName() == "text" and node.parent is not None and node.parent.getRoleName() == "combo box":
            node = node.parent  # the editable combo box's own field
        return ((labelled_by(node) or [node.name])[0], node.getRoleName())

    window = top_level(app, expected.CAPTION)
    check("the window is a frame named Tarnwick", (expected.CAPTION, "frame"),
          (window.name, window.getRoleName()) if window else None)

    everything = list(descendants(window))
    inputs = {}
    for node in everything:
        labels = labelled_by(node)
        if labels:
            inputs[labels[0]] = node
    label_of = {control["names"]: control["text"] for control in expected.CONTROLS.values() if "names" in control}
    for name, wanted_role in LABELS.items():
        node = inputs.get(label_of[name])
        check("an input of role %s is labelled %s" % (wanted_role, label_of[name]), wanted_role,
              node.getRoleName() if node else None)
    buttons = sorted(node.name for node in everything if node.getRoleName() == "push button")
    check("the four buttons are named by their captions",
          sorted(expected.text_of(name) for name in ("Command1", "Command2", "Command3", "Command4")), buttons)

    # Tab, from Text1 where the focus starts: the focus events follow the tab order.
    def heard(name):
        if name in label_of:
            return (label_of[name], LABELS[name])
        return (expected.text_of(name), "push button")

    walk = [heard(name) for name in expected.TAB_ORDER[1:] + expected.TAB_ORDER[:1]]
    focused, pressed, failed = [], [0], []

    def on_focus(event):
        if event.detail1 == 1 and pressed[0] > 0:
            focused.append(described(event.source))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    give_up = time.monotonic() + WAIT

    def press_tab():
        """Called every 50 ms in the AT-SPI event loop: presses Tab once the last Tab's focus event
        has come, until the walk is done or the wait runs out."""
        try:
            desktop.watch()
            if len(focused) >= len(walk) or time.monotonic() > give_up:
                pyatspi.Registry.stop()
                return False
            if len(focused) == pressed[0]:
                pressed[0] += 1
                desktop.keys("Tab")
            return True
        except Exception as error:  # handed back to the check from the event loop below
            failed.append(error)
            pyatspi.Registry.stop()
            return False

    GLib.timeout_add(50, press_tab)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    if failed:
        raise failed[0]
    check("Tab moves the focus, as a screen reader hears it, along the tab order", walk, focused[:len(walk)])

    # 关于, pressed through its accessible action: the instructions are then Label4's text, read
    # while the About box is open.
    about = next(node for node in everything if node.getRoleName() == "push button"
                 and node.name == expected.text_of("Command4"))
    action = about.queryAction()
    check("关于 offers the action Press", "Press", action.getName(0))
    action.doAction(0)
    box = open_dialog(desktop, app, expected.ABOUT_TITLE, "关于, pressed through its action, opens the About box")
    check("the About box is an alert named 关于", (expected.ABOUT_TITLE, "alert"), (box.name, box.getRoleName()))
    label4 = desktop.wait(lambda: next((node for node in descendants(window) if node.getRoleName() == "label"
                                        and node.name == expected.INSTRUCTIONS), None),
                          "Label4 reads the connection instructions while the box is open")
    check("Label4 reads the connection instructions", expected.INSTRUCTIONS, label4.name)
    ok_button = next(node for node in descendants(box) if node.getRoleName() == "push button"
                     and node.name in ("OK", "确定"))
    ok_button.queryAction().doAction(0)
    closed_dialog(desktop, app, expected.ABOUT_TITLE, "OK closes the About box")


@pytest.mark.screen_reader
@pytest.mark.needs("qt")
@pytest.mark.parametrize("locale, ok, cancel", [("zh_CN.UTF-8", "确定", "取消"), ("en_US.UTF-8", "OK", "Cancel")])
def test_the_dialogs_buttons_speak_the_desktops_language(desktop, accessibility_bus, locales, locale, ok, cancel):
    """The prompt's and the boxes' OK and Cancel are the platform's own, in the desktop's language."""
    pyatspi, app = start_read(desktop, accessibility_bus, {"LANG": locale, "LC_ALL": locale, "LANGUAGE": ""})

    def buttons(node):
        return sorted(child.name for child in descendants(node) if child.getRoleName() == "push button")

    def press(node, name):
        next(child for child in descendants(node) if child.getRoleName() == "push button"
             and child.name == name).queryAction().doAction(0)

    window = top_level(app, expected.CAPTION)
    compute = next(node for node in descendants(window) if node.getRoleName() == "push button"
                   and node.name == expected.text_of("Command1"))
    compute.queryAction().doAction(0)
    prompt = open_dialog(desktop, app, expected.PROMPT_TITLE, "计算, pressed through its action, opens the prompt")
    check("under %s the prompt's buttons are %s and %s" % (locale, ok, cancel), sorted([ok, cancel]), buttons(prompt))
    press(prompt, cancel)
    error = open_dialog(desktop, app, expected.ERROR_TITLE, "%s on the prompt opens the error box" % cancel,
                        replacing=expected.PROMPT_TITLE)
    check("under %s the error box's buttons are %s and %s" % (locale, ok, cancel), sorted([ok, cancel]), buttons(error))
    press(error, ok)
    closed_dialog(desktop, app, expected.ERROR_TITLE, "%s closes the error box" % ok)


@pytest.mark.screen_reader
@pytest.mark.needs("windows")
def test_read_through_msaa(desktop):
    """Tarnwick.exe as a Windows screen reader reads it, through Microsoft Active Accessibility,
    with what Wine shows faithfully: the window's name, each edit named by the label created just
    before it, each button by its caption. (Wine gives every control but the edits the role
    "client" and names the combo box by its text: roles and the combo box's name only Windows
    itself can show.)"""
    desktop.start()
    objects = desktop.read_accessible(expected.CAPTION)
    window = next(item for item in objects if item["kind"] == "window")
    check("the window is named Tarnwick", expected.CAPTION, window["name"])
    # Text1 is the single-line edit that holds 2121 at start, Text2 the multi-line one.
    edits = {"Text1": next((item for item in objects if item["class"].lower() == "edit"
                            and item["text"] == expected.text_of("Text1")), None),
             "Text2": next((item for item in objects if item["class"].lower() == "edit.multiline"), None)}
    for control, edit in edits.items():
        label = next(c["text"] for c in expected.CONTROLS.values() if c.get("names") == control)
        check("%s is named %s" % (control, label), label, edit["name"] if edit else None)
    for button in ("Command1", "Command2", "Command3", "Command4"):
        caption = expected.text_of(button)
        found = next((item for item in objects if item["kind"] == "child" and item["class"].lower() == "button"
                      and item["text"] == caption), None)
        check("the button %s is named by its caption" % caption, caption, found["name"] if found else None)
