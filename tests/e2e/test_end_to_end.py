#!/usr/bin/python3
"""The program as a person uses it, from the outside: files dropped on it through the X
drag-and-drop protocol, the mouse and keyboard through xdotool, and what it shows read through
the accessibility interface a screen reader uses.

Usage (under dbus-run-session): test_end_to_end.py PROGRAM SAMPLE_WRITER [--screenshots DIR]
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from session import Session, poll  # noqa: E402
from xdnd_drop import DragSource  # noqa: E402


class Window:
    """What the running program shows, read through AT-SPI."""

    def __init__(self, session):
        self.session = session
        self.app = poll(self._application, "the program on the accessibility bus")

    def _application(self):
        """Qt's side of the program: the application holding its main window. (A GTK dialog puts
        the same process on the bus a second time, under the same name.)"""
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "tolvik-unpacker" and any(
                    child is not None and child.name == "Tolvik unpacker" for child in app):
                return app
        return None

    # Roles are compared as AT-SPI's numbers: their names change between releases of AT-SPI
    # ("push button" is "button" from 2.5x on).
    def find(self, role, name=None, root=None):
        def matches(node):
            return node.getRole() == role and (name is None or node.name == name)
        return pyatspi.findDescendant(root or self.app, matches)

    def rows(self):
        table = self.find(pyatspi.ROLE_TABLE, "Archive entries").queryTable()
        return [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)] for r in range(table.nRows)]

    def search_text(self):
        return self.find(pyatspi.ROLE_TEXT, "Search").queryText().getText(0, -1)

    def centre(self, node):
        x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return x + width // 2, y + height // 2

    def cell(self, row, column=0):
        return self.find(pyatspi.ROLE_TABLE, "Archive entries").queryTable().getAccessibleAt(row, column)

    def error_box(self):
        for node in self.app:
            if node is not None and node.getRole() == pyatspi.ROLE_ALERT:
                return node
        return None

    def box_text(self, box):
        labels = []
        pyatspi.findAllDescendants(box, lambda n: n.getRole() == pyatspi.ROLE_LABEL and bool(n.name) and labels.append(n.name))
        return labels


def has_focus(node):
    """Whether the node has the keyboard focus, as a screen reader is told."""
    return node is not None and node.getState().contains(pyatspi.STATE_FOCUSED)


def type_into(session, field, text):
    """Types text into a field that has the focus, in place of what it holds, and waits until the
    field shows it: keys typed before a dialog takes them would go elsewhere."""
    poll(lambda: has_focus(field), f"the focus in {field.name or 'the text field'}")
    session.xdotool("key", "ctrl+a")
    session.xdotool("type", "--delay", "10", text)
    poll(lambda: field.queryText().getText(0, -1) == text, f"{text} in {field.name or 'the text field'}")


def startup_wm_class():
    """The window class the desktop entry tells a dock to look for."""
    entry = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "org.tolvik.Unpacker.desktop"
    for line in entry.read_text(encoding="utf-8").splitlines():
        if line.startswith("StartupWMClass="):
            return line.split("=", 1)[1]
    return None


def read_rows(path):
    return [line.split("\t") for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines()]


def drop(session, *paths, action="XdndActionCopy"):
    """Drops paths on the window proposing action; returns the source, with what the target said."""
    source = DragSource([str(p) for p in paths], action)
    status = source.drop(session.window.id, 120, 120)
    assert status == 0, f"the drop of {paths} was not accepted and finished"
    return source


def click(session, x, y, button=1):
    session.xdotool("mousemove", str(x), str(y))
    session.xdotool("click", str(button))


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("program")
    arguments.add_argument("sample_writer")
    arguments.add_argument("--screenshots")
    options = arguments.parse_args()

    folder = pathlib.Path(tempfile.mkdtemp(prefix="tolvik-e2e-"))
    subprocess.run([options.sample_writer, str(folder)], check=True)
    expected = read_rows(folder / "rows.tsv")
    # The settings every Qt program of the user shares, with places, history and a last folder of
    # the user's own: the program must leave them as they are and write none of its own.
    config = folder / "config"
    config.mkdir()
    shared_settings = config / "QtProject.conf"
    shared_settings.write_text("[FileDialog]\n"
                               "history=file:///home/someone/projects\n"
                               "lastVisited=file:///home/someone/projects\n"
                               "shortcuts=file:, file:///home/someone, file:///home/someone/projects\n")
    settings_before = {p.relative_to(config): p.read_bytes() for p in config.rglob("*")}
    notes = folder / "notes.txt"
    notes.write_text("a text file, not an archive\n")
    subfolder = folder / "a-folder"
    subfolder.mkdir()

    session = Session(options.program, {"XDG_CONFIG_HOME": str(config)})
    try:
        window = Window(session)
        started = time.monotonic()

        # The display is the test's own: a client without its cookie is refused, and so is another
        # user, with the cookie's file named or not; only with the cookie is the window found.
        with_cookie = dict(os.environ)
        without_cookie = dict(os.environ, XAUTHORITY="/dev/null")
        assert finds_the_window(with_cookie), "the test's own client did not reach its display"
        assert not finds_the_window(without_cookie), "a client without the cookie reached the display"
        if os.geteuid() == 0:
            assert not finds_the_window(with_cookie, user=65534), "another user reached the display"

        # A dock ties the window to its launcher by the window's class.
        wm_class = session.window.get_wm_class()
        assert wm_class and startup_wm_class() in wm_class, f"window class {wm_class}, entry {startup_wm_class()}"

        # An archive dropped on the window is listed row by row. The source proposes a move, as a
        # file manager does with Shift held; the program only reads, so it answers with a copy.
        source = drop(session, folder / "sample.btdx", action="XdndActionMove")
        assert source.status_action == "XdndActionCopy", f"XdndStatus said {source.status_action}"
        assert source.finished_action == "XdndActionCopy", f"XdndFinished said {source.finished_action}"
        poll(lambda: window.rows() == expected, "the archive's rows")

        # Typing narrows the list, whatever the letter case.
        click(session, *window.centre(window.find(pyatspi.ROLE_TEXT, "Search")))
        session.xdotool("type", "--delay", "30", "ARMOR")
        narrowed = [row for row in expected if "armor" in row[0].lower()]
        poll(lambda: window.search_text() == "ARMOR" and window.rows() == narrowed, "the narrowed rows")
        if options.screenshots:
            session.screenshot(os.path.join(options.screenshots, "window.png"))

        # Save As on the first filtered row writes that entry's content.
        click(session, *window.centre(window.cell(0)), button=3)
        poll(session.popup_window, "the popup menu")
        session.xdotool("key", "s")  # the access key of "&Save As..."
        dialog = poll(lambda: window.find(pyatspi.ROLE_DIALOG), "the save dialog")
        destination = folder / "saved.bin"
        name_box = poll(lambda: pyatspi.findDescendant(dialog, lambda n: n.getRole() == pyatspi.ROLE_TEXT and has_focus(n)),
                        "the focus in the save dialog's name box")
        type_into(session, name_box, str(destination))
        session.xdotool("key", "Return")
        first = expected.index(narrowed[0])
        content = (folder / f"content-{first}.bin").read_bytes()
        poll(lambda: destination.exists() and destination.read_bytes() == content, "the saved entry")

        # The dialog has closed: the user's settings are as they were, and no other file came.
        poll(lambda: window.find(pyatspi.ROLE_DIALOG) is None, "the save dialog to close")
        settings_after = {p.relative_to(config): p.read_bytes() for p in config.rglob("*")}
        assert settings_after == settings_before, f"the settings changed: {sorted(settings_after)}"

        # The clear button empties the search and brings every row back.
        click(session, *window.centre(window.find(pyatspi.ROLE_PUSH_BUTTON, "Clear")))
        poll(lambda: window.search_text() == "" and window.rows() == expected, "the full list again")

        # The popup menu opens from the keyboard too.
        click(session, *window.centre(window.cell(2)))
        session.xdotool("key", "Menu")
        poll(session.popup_window, "the popup menu from the keyboard")
        session.xdotool("key", "Escape")
        poll(lambda: session.popup_window() is None, "the popup menu to close")

        # A file that is not an archive: the drop still finishes, then the box tells why.
        drop(session, notes)
        box = poll(window.error_box, "the error box")
        assert box.name == "tolvik-unpacker", f"box title {box.name!r}"
        assert "Error: Unknown ID." in window.box_text(box), f"box text {window.box_text(box)}"
        if options.screenshots:
            box_window = poll(lambda: session.find_window("tolvik-unpacker"), "the box's window")
            session.screenshot(os.path.join(options.screenshots, "error-box.png"), box_window)
        poll(lambda: has_focus(window.find(pyatspi.ROLE_PUSH_BUTTON, "OK", box)), "the focus on the box's OK")
        session.xdotool("key", "Return")
        poll(lambda: window.error_box() is None, "the box to close")
        assert window.rows() == [] or all(row[0] == "" for row in window.rows())

        # The program went on: a good archive opens again.
        drop(session, folder / "sample.btdx")
        poll(lambda: window.rows() == expected, "the archive's rows after the error")

        # A folder alone changes nothing; a folder and two files open the first file.
        drop(session, subfolder)
        time.sleep(0.3)  # give a wrong reaction the chance to show
        assert window.rows() == expected
        drop(session, subfolder, folder / "other.btdx", folder / "sample.btdx")
        poll(lambda: [row[0] for row in window.rows()] == ["readme.txt", "data\\table.bin"], "the first file's rows")

        # A path is the bytes the file manager sent: a name that is not UTF-8 (as names copied from
        # older systems are) opens like any other.
        latin1 = folder / os.fsdecode(b"caf\xe9.btdx")
        shutil.copyfile(folder / "sample.btdx", latin1)
        drop(session, latin1)
        poll(lambda: window.rows() == expected, "the rows of the archive whose name is not UTF-8")

        # A drag that offers only a move is refused, and never answered with a move: the program
        # only reads, and the source would delete what it was told was moved.
        source = DragSource([str(folder / "other.btdx")], "XdndActionMove", offer_copy=False)
        assert source.drop(session.window.id, 120, 120) == 1, "a drag offering only a move was taken"
        assert source.status_action != "XdndActionMove", f"XdndStatus said {source.status_action}"
        time.sleep(0.3)  # give a wrong reaction the chance to show
        assert window.rows() == expected and (folder / "other.btdx").exists()

        session.close()  # what the program writes as it ends counts too
        assert {p.relative_to(config): p.read_bytes() for p in config.rglob("*")} == settings_before

        print(f"EndToEnd: 1 passed, 0 failed")
        print(f"(the flow took {time.monotonic() - started:.1f} s)")
        return 0
    finally:
        session.close()
        shutil.rmtree(folder, ignore_errors=True)


def finds_the_window(environment, user=None):
    """Whether a client with this environment (as this user) finds the program's window."""
    command = ["xdotool", "search", "--name", "^Tolvik unpacker$"]
    if user is not None:
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *command]
    result = subprocess.run(command, env=environment, capture_output=True, timeout=10)
    return result.returncode == 0 and result.stdout.strip() != b""


if __name__ == "__main__":
    sys.exit(main())
