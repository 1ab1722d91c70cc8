"""What the end-to-end checks expect of Tarnwick, from the table the C++ tests read too
(tests/expected/form1.json): never from the program's own design table."""

import json
from pathlib import Path

TABLE = json.loads((Path(__file__).resolve().parent.parent / "expected" / "form1.json").read_text(encoding="utf-8"))

CAPTION = TABLE["caption"]
PROMPT_TITLE = TABLE["prompt"]["title"]
ERROR_TITLE = TABLE["error"]["title"]
ABOUT_TITLE = TABLE["about"]["title"]
DIALOG_TITLES = (PROMPT_TITLE, ERROR_TITLE, ABOUT_TITLE)
DEFAULT_PREFIX = TABLE["default_prefix"]
TAB_ORDER = TABLE["tab_order"]
INSTRUCTIONS = TABLE["instructions"]
APP_ID = TABLE["app_id"]
WINDOW_ICON = TABLE["window_icon"]
VERSION = TABLE["version"]
COMBO1_LIST = TABLE["combo1_list"]
CONTROLS = {control["name"]: control for control in TABLE["controls"]}


def text_of(name):
    return CONTROLS[name]["text"]


def pixels(twips, dpi=96):
    """Twips to pixels at a density, rounded half up."""
    return (twips * dpi + 720) // 1440


def client(dpi=96):
    """The client area's design place on the screen and its size: x, y, width, height."""
    area = TABLE["client"]
    return tuple(pixels(area[key], dpi) for key in ("left", "top", "width", "height"))


def rect(name, dpi=96):
    """A control's rectangle in the client area: x, y, width, height."""
    return tuple(pixels(value, dpi) for value in CONTROLS[name]["rect"])


def tabs_from(start, to):
    """How many Tabs lead from one control to another along the tab order."""
    return (TAB_ORDER.index(to) - TAB_ORDER.index(start)) % len(TAB_ORDER)
