#!/usr/bin/python3
"""A large list on the accessibility bus, as clients other than a screen reader use it. With a list
of ROWS rows (a million unless told), a GetChildren of the list, a client that walks 10,000 rows cell
by cell, and typing in the search box each leave the window answering the window manager's pings
within 200 ms, and the program's resident memory within 10 % of what it was before the clients
came. The table still says its true row count and each cell's text, its children are a screenful,
and the focus follows the keys: the cell a focus event names is the row the keys moved to.

Usage (under dbus-run-session): test_accessibility.py PROGRAM [ROWS]
"""

import argparse
import pathlib
import shutil
import struct
import sys
import tempfile
import time

import pyatspi
from gi.repository import Gio, GLib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from session import Session, poll  # noqa: E402
from test_end_to_end import Window, click, drop, type_into  # noqa: E402
from test_long_save import PING_ANSWER, Pinger  # noqa: E402

WALKED_ROWS = 10_000
MEMORY_GROWTH = 1.10


def name_of(row):
    return f"dir\\file{row:07d}.bin"


def write_archive(path, rows):
    """An archive of rows entries with no data, each named by name_of."""
    names = [name_of(row).encode() for row in range(rows)]
    record = struct.Struct("<16sqii4s")
    with open(path, "wb") as out:
        out.write(b"BTDX" + struct.pack("<i", 1) + b"GNRL" + struct.pack("<iq", rows, 24 + record.size * rows))
        out.write(record.pack(b"", 0, 0, 0, b"") * rows)
        out.write(b"".join(struct.pack("<H", len(name)) + name for name in names))


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))


def get_children(node):
    """How many object references a raw GetChildren of node answers, as a tree-walking client asks,
    on the accessibility bus that the session bus names."""
    session_bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session_bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10_000).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(address, flags)
    try:
        reply = bus.call_sync(node.app.bus_name, node.path, "org.a11y.atspi.Accessible", "GetChildren", None,
                              GLib.VariantType("(a(so))"), Gio.DBusCallFlags.NONE, 60_000)
        return len(reply.unpack()[0])
    finally:
        bus.close_sync()


class FocusEvents:
    """The names of the cells that focus events name, in order."""

    def __init__(self):
        self.names = []
        pyatspi.Registry.registerEventListener(self._heard, "object:state-changed:focused")

    def _heard(self, event):
        if event.detail1 == 1 and event.source is not None and event.source.getRole() == pyatspi.ROLE_TABLE_CELL:
            self.names.append(event.source.name)

    def until(self, name, timeout=10):
        """Lets the events in until one names name."""
        deadline = time.monotonic() + timeout
        context = GLib.MainContext.default()
        while time.monotonic() < deadline and name not in self.names:
            context.iteration(False)
            time.sleep(0.005)
        return name in self.names


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("program")
    arguments.add_argument("rows", nargs="?", type=int, default=1_000_000)
    options = arguments.parse_args()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="tolvik-accessibility-"))
    session = None
    try:
        archive = folder / "many.btdx"
        write_archive(archive, options.rows)
        config = folder / "config"
        config.mkdir()
        session = Session(options.program, {"XDG_CONFIG_HOME": str(config)})
        window = Window(session)
        drop(session, archive)
        list_node = window.find(pyatspi.ROLE_TABLE, "Archive entries")
        table = list_node.queryTable()
        poll(lambda: table.nRows == options.rows, f"the table's {options.rows} rows", timeout=30)
        assert table.nColumns == 4
        time.sleep(0.5)
        before = resident_kib(session.program.pid)

        pinger = Pinger(session)
        pinger.start()
        # A client that walks the tree: the list's children are a screenful, answered at once.
        started = time.monotonic()
        children = get_children(list_node)
        asked = time.monotonic() - started
        assert 4 <= children <= 4 * 200, f"GetChildren answered {children} children"
        assert list_node.childCount == children
        # A client that walks the rows, cell by cell.
        started = time.monotonic()
        for row in range(WALKED_ROWS):
            cells = [table.getAccessibleAt(row, column).name for column in range(table.nColumns)]
            assert cells[0] == name_of(row) and all(cells[1:]), f"row {row} says {cells}"
        last = options.rows - 1
        assert table.getAccessibleAt(last, 0).name == name_of(last)
        walked = time.monotonic() - started
        # Typing in the search box.
        search = window.find(pyatspi.ROLE_TEXT, "Search")
        click(session, *window.centre(search))
        type_into(session, search, "file00001")
        poll(lambda: table.nRows == min(100, max(0, options.rows - 100)), "the rows that hold file00001")
        assert table.getAccessibleAt(0, 0).name == name_of(100)
        time.sleep(0.5)
        pinger.stop()
        after = resident_kib(session.program.pid)
        late = [answer for answer in pinger.answers if answer is False or answer > PING_ANSWER]
        assert len(pinger.answers) >= 10 and not late, f"pings answered in {pinger.answers}"
        assert after <= before * MEMORY_GROWTH, f"resident memory went from {before} KiB to {after} KiB"

        # The focus follows the keys, and a focus event names the cell of the row they moved to.
        events = FocusEvents()
        click(session, *window.centre(table.getAccessibleAt(0, 0)))
        for _ in range(3):
            session.xdotool("key", "Down")
        assert events.until(name_of(103)), f"the focus events named {events.names}"
        session.xdotool("key", "End")
        assert events.until(name_of(199)), f"the focus events named {events.names}"
        assert table.getAccessibleAt(99, 0).getState().contains(pyatspi.STATE_FOCUSED)
        print(f"Accessibility: {options.rows:,} rows; GetChildren answered {children} children in "
              f"{asked * 1000:.0f} ms; {WALKED_ROWS:,} rows walked in {walked:.1f} s; pings answered in "
              f"{max(pinger.answers) * 1000:.0f} ms at most; resident {before:,} KiB before, {after:,} KiB after")
        print("1 passed, 0 failed")
        return 0
    finally:
        if session is not None:
            session.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
