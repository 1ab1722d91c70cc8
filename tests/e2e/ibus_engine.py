"""An IBus input method for the tests. It turns on as the global input method and, whenever F8 is
pressed in a program that uses IBus, commits the text that the file TEXT-FILE then holds, as a
Chinese input method commits the characters the user picked. Other keys pass through.

    python3 ibus_engine.py TEXT-FILE

It prints "ready" once it is the global input method, "focus-in" and "focus-out" as a program's
input fields gain and lose the focus through IBus, "key NAME" for each key pressed that reaches it,
and "committed" after each commit, so that a drive can wait for each and a failure can tell what the
engine saw.
"""

import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, GObject, IBus  # noqa: E402

text_file = sys.argv[1]


class CommitEngine(IBus.Engine):
    __gtype_name__ = "TarnwickCommitEngine"

    def do_focus_in(self):
        print("focus-in", flush=True)

    def do_focus_out(self):
        print("focus-out", flush=True)

    def do_process_key_event(self, keyval, keycode, state):
        if not state & IBus.ModifierType.RELEASE_MASK:
            print("key %s" % IBus.keyval_name(keyval), flush=True)
        if keyval != IBus.KEY_F8:
            return False
        if not state & IBus.ModifierType.RELEASE_MASK:
            with open(text_file, encoding="utf-8") as source:
                self.commit_text(IBus.Text.new_from_string(source.read()))
            print("committed", flush=True)
        return True


IBus.init()
bus = IBus.Bus()
if not bus.is_connected():
    sys.exit("ibus_engine.py: no IBus daemon")
factory = IBus.Factory.new(bus.get_connection())
factory.add_engine("tarnwick-commit", GObject.type_from_name("TarnwickCommitEngine"))
component = IBus.Component(name="org.tarnwick.CommitEngine", description="Tarnwick's test input method",
                           version="1", license="", author="", homepage="", command_line="", textdomain="")
component.add_engine(IBus.EngineDesc(name="tarnwick-commit", longname="Tarnwick commit", description="",
                                     language="zh", license="", author="", icon="", layout="us"))
bus.register_component(component)


def engine_set(source, result):
    # The daemon creates the engine through this process's factory, so the call has to be
    # asynchronous: a blocking one would wait on the very loop that answers it.
    if not source.set_global_engine_async_finish(result):
        sys.exit("ibus_engine.py: the engine did not turn on")
    print("ready", flush=True)


bus.set_global_engine_async("tarnwick-commit", -1, None, engine_set)
GLib.MainLoop().run()
