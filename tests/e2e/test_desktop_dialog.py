#!/usr/bin/python3
"""Save As under a desktop whose platform theme brings a save dialog of its own: the program shows
that dialog (GTK's, through Qt's gtk3 platform theme) rather than Qt's, and the entry is written
where the user types. The real program under Xvfb, as in test_end_to_end.py.

Usage (under dbus-run-session): test_desktop_dialog.py PROGRAM SAMPLE_WRITER
"""

import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from session import Session, poll  # noqa: E402
from test_end_to_end import Window, click, drop, read_rows  # noqa: E402


def save_through_the_desktops_dialog(program, folder, expected):
    """Under a desktop whose platform theme has a save dialog of its own (GTK's here), Save As shows
    that dialog, and the entry is written where the user types."""
    # GTK would put the same process on the accessibility bus a second time, as an application with
    # no window of Qt's in it; the test reads only Qt's side, and finds GTK's dialog by its window.
    session = Session(program, {"QT_QPA_PLATFORMTHEME": "gtk3", "NO_AT_BRIDGE": "1",
                                "XDG_CONFIG_HOME": str(folder / "gtk-config")})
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
        destination = folder / "saved-through-gtk.bin"
        session.xdotool("key", "ctrl+a")
        session.xdotool("type", "--delay", "10", str(destination))
        session.xdotool("key", "Return")
        content = (folder / "content-1.bin").read_bytes()
        poll(lambda: destination.exists() and destination.read_bytes() == content, "the entry saved through GTK")
        poll(lambda: chooser.id not in {w.id for w in session.mapped_windows()}, "the chooser to close")
    finally:
        session.close()


def main():
    program, writer = sys.argv[1:3]
    folder = pathlib.Path(tempfile.mkdtemp(prefix="tolvik-e2e-gtk-"))
    subprocess.run([writer, str(folder)], check=True)
    save_through_the_desktops_dialog(program, folder, read_rows(folder / "rows.tsv"))
    print("DesktopDialog: 1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
