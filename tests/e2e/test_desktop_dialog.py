#!/usr/bin/python3
"""Save As under a desktop whose platform theme brings a save dialog of its own: the program shows
that dialog (GTK's, through Qt's gtk3 platform theme) rather than Qt's, and the entry is written
where the user types. The real program under Xvfb, as in test_end_to_end.py.

Usage (under dbus-run-session): test_desktop_dialog.py PROGRAM SAMPLE_WRITER
"""

import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

import pyatspi

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from session import Session, poll  # noqa: E402
from test_end_to_end import Window, click, drop, has_focus, read_rows, type_into  # noqa: E402


def stall(process, seconds):
    """Stops the process for a while, and lets it go on by itself afterwards."""
    process.send_signal(signal.SIGSTOP)
    threading.Timer(seconds, lambda: process.poll() is None and process.send_signal(signal.SIGCONT)).start()


def gtk_name_box(window, suggested):
    """The chooser's name box, once it shows the suggested name and has the focus: found on GTK's
    side of the process, the application that is not Qt's."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "tolvik-unpacker" or app == window.app:
            continue
        box = pyatspi.findDescendant(app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and has_focus(n) and
                                     n.queryText().getText(0, -1) == suggested)
        if box is not None:
            return box
    return None


def save_through_the_desktops_dialog(program, folder, expected):
    """Under a desktop whose platform theme has a save dialog of its own (GTK's here), Save As shows
    that dialog, and the entry is written where the user types."""
    # GTK's dialog is read through the accessibility bus too, where GTK puts the process a second
    # time, as an application of its own under the same name.
    session = Session(program, {"QT_QPA_PLATFORMTHEME": "gtk3", "XDG_CONFIG_HOME": str(folder / "gtk-config")})
    try:
        window = Window(session)
        drop(session, folder / "sample.btdx")
        poll(lambda: window.rows() == expected, "the archive's rows")
        before = {w.id for w in session.mapped_windows()}
        click(session, *window.centre(window.cell(1)))
        click(session, *window.centre(window.cell(1)), button=3)
        poll(session.popup_window, "the popup menu")
        session.xdotool("key", "s")
        # GDK names a window's class after the program with a capital, as Qt does not.
        chooser = poll(lambda: next((w for w in session.mapped_windows() if w.id not in before and
                                     w.get_wm_class() == ("tolvik-unpacker", "Tolvik-unpacker")), None),
                       "GTK's file chooser")
        qt_windows = [w for w in session.mapped_windows()
                      if w.id not in before and w.get_wm_class() == ("tolvik-unpacker", "tolvik-unpacker")]
        assert not qt_windows, "Qt's own dialog came up as well"
        # As a busy machine would, the program stalls the moment the chooser maps: keys typed
        # then would reach whatever window had the focus before.
        stall(session.program, 1.5)
        destination = folder / "saved-through-gtk.bin"
        # The chooser shows the entry's own name in its name box, which takes the keys once GTK
        # has given it the focus: typed any sooner, on a busy machine, they would go elsewhere.
        name_box = poll(lambda: gtk_name_box(window, "plate_d.png"), "the focus in GTK's name box")
        type_into(session, name_box, str(destination))
        session.xdotool("key", "Return")
        content = (folder / "content-1.bin").read_bytes()
        poll(lambda: destination.exists() and destination.read_bytes() == content, "the entry saved through GTK")
        poll(lambda: chooser.id not in {w.id for w in session.mapped_windows()}, "the chooser to close")
    finally:
        session.close()


def main():
    program, writer = sys.argv[1:3]
    folder = pathlib.Path(tempfile.mkdtemp(prefix="tolvik-e2e-gtk-"))
    try:
        subprocess.run([writer, str(folder)], check=True)
        save_through_the_desktops_dialog(program, folder, read_rows(folder / "rows.tsv"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("DesktopDialog: 1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
