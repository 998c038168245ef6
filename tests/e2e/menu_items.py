#!/usr/bin/env python3
"""Tells the items of each menu of the program that a screen reader reaches, read through AT-SPI as
the screen reader reads them.

    menu_items.py SECONDS

Prints "ready" once it listens; then, each time an item of a menu gets the focus, one line with the
names of that menu's items, separators left out, as a JSON list. Ends after SECONDS.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

MENUS = {Atspi.Role.MENU, Atspi.Role.POPUP_MENU}


def items_of(menu):
    names = []
    for index in range(menu.get_child_count()):
        item = menu.get_child_at_index(index)
        if item is not None and item.get_role() != Atspi.Role.SEPARATOR:
            names.append(item.get_name())
    return names


def on_event(event):
    source = event.source
    try:
        for candidate in (source, source.get_parent() if source else None):
            if candidate is not None and candidate.get_role() in MENUS:
                print(json.dumps(items_of(candidate), ensure_ascii=False), flush=True)
                return
    except GLib.Error:
        # The menu closed while it was read.
        pass


def main():
    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:focused")
    GLib.timeout_add_seconds(int(sys.argv[1]), lambda: Atspi.event_quit() or False)
    print("ready", flush=True)
    Atspi.event_main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
