"""Reads the running program through AT-SPI, as a screen reader does: the window, each input with
its role and the label that names it, the four buttons, the focus moving along the tab order as
Tab is pressed (from outside, by xdotool), and the instructions in Label4 after 关于 is pressed
(through the button's accessible action). Prints one line per check and "N passed, N failed".

    python3 atspi_form1.py X11-WINDOW-ID
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

INSTRUCTIONS_START = "连接方法为，先打开小米手机wifi连接到电脑的wifi"
WAIT = 20  # seconds for any one effect

passed = failed = 0


def check(name, expected, actual):
    global passed, failed
    if expected == actual:
        passed += 1
        print("ok: %s" % name)
    else:
        failed += 1
        print("FAIL: %s\n    expected: %r\n    actual:   %r" % (name, expected, actual))


def until(condition):
    """Polls condition until it gives something true, for WAIT seconds; returns what it gave."""
    deadline = time.monotonic() + WAIT
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name == "tarnwick":
            return child
    return None


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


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


app = until(application)
if app is None:
    print("FAIL: the program appears on the accessibility bus")
    sys.exit(1)
window = app.getChildAtIndex(0)
check("the window is a frame named Tarnwick", ("Tarnwick", "frame"), (window.name, window.getRoleName()))

everything = list(descendants(window))
inputs = {}
for node in everything:
    labels = labelled_by(node)
    if labels:
        inputs[labels[0]] = node
for label, role in (("端口：", "text"), ("储存：", "combo box"), ("ftp连接地址：", "text")):
    node = inputs.get(label)
    check("an input of role %s is labelled %s" % (role, label), role, node.getRoleName() if node else None)
buttons = sorted(node.name for node in everything if node.getRoleName() == "push button")
check("the four buttons are named by their captions", sorted(["计算", "清除", "退出", "关于"]), buttons)

# Tab, from Text1 where the focus starts: the focus events follow the tab order.
walk = [("ftp连接地址：", "text"), ("计算", "push button"), ("清除", "push button"), ("退出", "push button"),
        ("储存：", "combo box"), ("关于", "push button"), ("端口：", "text")]
focused = []


def on_focus(event):
    if event.detail1 == 1 and pressed[0] > 0:
        focused.append(described(event.source))


pressed = [0]
pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
subprocess.run(["xdotool", "windowfocus", "--sync", sys.argv[1]], check=True)
give_up = time.monotonic() + WAIT


def press_tab():
    """Called every 50 ms in the AT-SPI event loop: presses Tab once the last Tab's focus event has
    come, until the walk is done or the wait runs out."""
    if len(focused) >= len(walk) or time.monotonic() > give_up:
        pyatspi.Registry.stop()
        return False
    if len(focused) == pressed[0]:
        pressed[0] += 1
        subprocess.run(["xdotool", "key", "Tab"], check=True)
    return True


GLib.timeout_add(50, press_tab)
pyatspi.Registry.start()
pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
check("Tab moves the focus, as a screen reader hears it, along the tab order", walk, focused[:len(walk)])

# 关于, pressed through its accessible action: the instructions are then Label4's text, read while
# the About box is open.
about = next(node for node in everything if node.getRoleName() == "push button" and node.name == "关于")
action = about.queryAction()
check("关于 offers the action Press", "Press", action.getName(0))
action.doAction(0)
box = until(lambda: next((node for node in descendants(application()) if node.name == "关于"
                          and node.getRoleName() in ("alert", "dialog")), None))
check("the About box opens as an alert named 关于", "关于", box.name if box else None)
label4 = until(lambda: next((node for node in descendants(app.getChildAtIndex(0))
                             if node.getRoleName() == "label" and node.name.startswith(INSTRUCTIONS_START)), None))
check("Label4 reads the connection instructions", True, label4 is not None)
if box is not None:
    ok = next(node for node in descendants(box) if node.getRoleName() == "push button" and node.name in ("OK", "确定"))
    ok.queryAction().doAction(0)
    check("OK closes the About box", True, until(lambda: not any(
        node.getRoleName() in ("alert", "dialog") for node in descendants(application()))))

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed or not passed else 0)
