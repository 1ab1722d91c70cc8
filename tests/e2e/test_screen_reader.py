"""The program as a screen reader receives it, through AT-SPI: the window, each input with its role
and the label that names it, the four buttons, the focus moving along the tab order as Tab is
pressed from outside, and the instructions in Label4 after 关于 is pressed through the button's
accessible action. The accessibility bus is started by D-Bus itself, on the session bus of the
test, as on a desktop."""

import os
import time

import pytest

import expected
from desktop import WAIT
from steps import check

LABELS = {"Text1": "text", "Combo1": "combo box", "Text2": "text"}


def until(condition):
    """Polls condition until it gives something true, for WAIT seconds; returns what it gave."""
    deadline = time.monotonic() + WAIT
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


def application(pyatspi):
    registry = pyatspi.Registry.getDesktop(0)
    for i in range(registry.childCount):
        child = registry.getChildAtIndex(i)
        if child is not None and child.name == "tarnwick":
            return child
    return None


def descendants(node):
    """Every object under node. An object that goes away while it is read (a dialog closing) is
    passed over: the checks poll until what they wait for holds."""
    from gi.repository import GLib
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except GLib.GError:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def role(node):
    from gi.repository import GLib
    try:
        return node.getRoleName()
    except GLib.GError:
        return None


def start_read(desktop, accessibility_bus, env=None):
    """Starts the program with its accessibility bridge on; gives pyatspi and the program's node.
    The reader and the program meet on the test's session bus."""
    os.environ.update(DBUS_SESSION_BUS_ADDRESS=accessibility_bus.address, DISPLAY=desktop.env["DISPLAY"])
    import pyatspi
    desktop.start(dict(env or {}, DBUS_SESSION_BUS_ADDRESS=accessibility_bus.address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    app = until(lambda: application(pyatspi))
    assert app is not None, "the program appears on the accessibility bus"
    return pyatspi, app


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

    window = app.getChildAtIndex(0)
    check("the window is a frame named Tarnwick", (expected.CAPTION, "frame"), (window.name, window.getRoleName()))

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
    focused, pressed = [], [0]

    def on_focus(event):
        if event.detail1 == 1 and pressed[0] > 0:
            focused.append(described(event.source))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    give_up = time.monotonic() + WAIT

    def press_tab():
        """Called every 50 ms in the AT-SPI event loop: presses Tab once the last Tab's focus event
        has come, until the walk is done or the wait runs out."""
        if len(focused) >= len(walk) or time.monotonic() > give_up:
            pyatspi.Registry.stop()
            return False
        if len(focused) == pressed[0]:
            pressed[0] += 1
            desktop.keys("Tab")
        return True

    GLib.timeout_add(50, press_tab)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    check("Tab moves the focus, as a screen reader hears it, along the tab order", walk, focused[:len(walk)])

    # 关于, pressed through its accessible action: the instructions are then Label4's text, read
    # while the About box is open.
    about = next(node for node in everything if node.getRoleName() == "push button"
                 and node.name == expected.text_of("Command4"))
    action = about.queryAction()
    check("关于 offers the action Press", "Press", action.getName(0))
    desktop.expected_windows.add(expected.ABOUT_TITLE)
    action.doAction(0)
    box = until(lambda: next((node for node in descendants(application(pyatspi)) if role(node) in ("alert", "dialog")
                              and node.name == expected.ABOUT_TITLE), None))
    check("the About box opens as an alert named 关于", expected.ABOUT_TITLE, box.name if box else None)
    label4 = until(lambda: next((node for node in descendants(app.getChildAtIndex(0))
                                 if node.getRoleName() == "label" and node.name == expected.INSTRUCTIONS), None))
    check("Label4 reads the connection instructions", True, label4 is not None)
    ok_button = next(node for node in descendants(box) if node.getRoleName() == "push button"
                     and node.name in ("OK", "确定"))
    ok_button.queryAction().doAction(0)
    check("OK closes the About box", True, until(lambda: dialog_gone(pyatspi)))


@pytest.mark.screen_reader
@pytest.mark.needs("qt")
@pytest.mark.parametrize("locale, ok, cancel", [("zh_CN.UTF-8", "确定", "取消"), ("en_US.UTF-8", "OK", "Cancel")])
def test_the_dialogs_buttons_speak_the_desktops_language(desktop, accessibility_bus, locales, locale, ok, cancel):
    """The prompt's and the boxes' OK and Cancel are the platform's own, in the desktop's language."""
    pyatspi, app = start_read(desktop, accessibility_bus, {"LANG": locale, "LC_ALL": locale, "LANGUAGE": ""})

    def dialog(title):
        return until(lambda: next((node for node in descendants(application(pyatspi)) if role(node) in ("alert", "dialog")
                                   and node.name == title), None))

    def buttons(node):
        return sorted(child.name for child in descendants(node) if child.getRoleName() == "push button")

    def press(node, name):
        next(child for child in descendants(node) if child.getRoleName() == "push button"
             and child.name == name).queryAction().doAction(0)

    window = app.getChildAtIndex(0)
    compute = next(node for node in descendants(window) if node.getRoleName() == "push button"
                   and node.name == expected.text_of("Command1"))
    desktop.expected_windows.update(expected.DIALOG_TITLES)
    compute.queryAction().doAction(0)
    prompt = dialog(expected.PROMPT_TITLE)
    assert prompt is not None, "计算 opens the prompt"
    check("under %s the prompt's buttons are %s and %s" % (locale, ok, cancel), sorted([ok, cancel]), buttons(prompt))
    press(prompt, cancel)
    error = dialog(expected.ERROR_TITLE)
    assert error is not None, "cancelling the prompt opens the error box"
    check("under %s the error box's buttons are %s and %s" % (locale, ok, cancel), sorted([ok, cancel]), buttons(error))
    press(error, ok)
    check("%s closes the error box" % ok, True, until(lambda: dialog_gone(pyatspi)))


def dialog_gone(pyatspi):
    return not any(role(node) in ("alert", "dialog") for node in descendants(application(pyatspi)))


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
