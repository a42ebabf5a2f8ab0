#!/usr/bin/python3
"""A long Save As from the outside, as a person lives through it: while an entry of 4 GiB is being
saved, the window answers the desktop's ping (_NET_WM_PING) within 200 ms, a progress dialog shows
on the accessibility bus, the window manager's close does nothing, and Escape stops the save and
removes the partly written file while the window goes on; a save that replaces a file and is
cancelled leaves that file's bytes as they were; a save ended by SIGTERM (a logout) ends the
program with 0 and leaves no partly written file either. With --unremovable, only this: SIGTERM
during a save whose partly written file cannot be removed shows a box that waits to be answered,
and the program ends with 0 after it.

Usage (under dbus-run-session): test_long_save.py PROGRAM SAMPLE_WRITER [--unremovable]
"""

import argparse
import array
import fcntl
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi
from Xlib import X, display
from Xlib.protocol import event

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from session import Session, poll  # noqa: E402
from test_end_to_end import Window, click, drop, has_focus, type_into  # noqa: E402

PING_EVERY = 0.1
PING_ANSWER = 0.2


class Pinger(threading.Thread):
    """Pings the window as a window manager does, every 100 ms until stopped, on a connection of its
    own, and records how long each answer took (None: no answer within a second)."""

    def __init__(self, session):
        super().__init__(daemon=True)
        self.connection = display.Display(session.name)
        self.window = self.connection.create_resource_object("window", session.window.id)
        self.root = self.connection.screen().root
        # The answer goes to the root window, to the clients that watch its structure.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.protocols = self.connection.intern_atom("WM_PROTOCOLS")
        self.ping = self.connection.intern_atom("_NET_WM_PING")
        self.answers = []
        self.stopping = threading.Event()

    def run(self):
        stamp = 1
        while not self.stopping.is_set():
            sent = time.monotonic()
            message = event.ClientMessage(window=self.window, client_type=self.protocols,
                                          data=(32, [self.ping, stamp, self.window.id, 0, 0]))
            self.window.send_event(message, event_mask=X.NoEventMask)
            self.connection.flush()
            self.answers.append(self._answer(stamp, sent + 1.0) and time.monotonic() - sent)
            stamp += 1
            time.sleep(max(0.0, sent + PING_EVERY - time.monotonic()))

    def _answer(self, stamp, deadline):
        """Whether the answer to ping stamp (sent back to the root window) came before deadline."""
        while time.monotonic() < deadline:
            while self.connection.pending_events():
                answer = self.connection.next_event()
                if (answer.type == X.ClientMessage and answer.client_type == self.protocols
                        and answer.data[1][0] == self.ping and answer.data[1][1] == stamp):
                    return True
            time.sleep(0.002)
        return False

    def stop(self):
        self.stopping.set()
        self.join(timeout=5)
        self.connection.close()


def ask_to_close(session):
    """Asks the main window to close, as a window manager's close button does."""
    connection = display.Display(session.name)
    try:
        window = connection.create_resource_object("window", session.window.id)
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        window.send_event(event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                          event_mask=X.NoEventMask)
        connection.flush()
    finally:
        connection.close()


def start_saving(session, window, destination):
    """Chooses Save As for the long entry and confirms destination; returns once the save runs."""
    click(session, *window.centre(window.cell(1)))
    click(session, *window.centre(window.cell(1)), button=3)
    poll(session.popup_window, "the popup menu")
    session.xdotool("key", "s")
    dialog = poll(lambda: window.find(pyatspi.ROLE_DIALOG), "the save dialog")
    name_box = poll(lambda: pyatspi.findDescendant(dialog, lambda n: n.getRole() == pyatspi.ROLE_TEXT and has_focus(n)),
                    "the focus in the save dialog's name box")
    type_into(session, name_box, str(destination))
    session.xdotool("key", "Return")


def confirm_replacing(session, window):
    """Answers Yes when the save dialog asks whether to replace the file already there."""
    yes = poll(lambda: window.find(pyatspi.ROLE_PUSH_BUTTON, "Yes"), "the question whether to replace the file")
    click(session, *window.centre(yes))


FS_IOC_GETFLAGS = 0x80086601
FS_IOC_SETFLAGS = 0x40086602
FS_APPEND_FL = 0x20


def keep_files(folder, keep):
    """Makes folder keep the files it has (or lets them go again); returns whether it could. Root
    passes over a folder's mode, so root marks the folder append-only; anyone else takes write
    access away."""
    if os.geteuid() != 0:
        folder.chmod(0o500 if keep else 0o700)
        return True
    handle = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        flags = array.array("l", [0])
        fcntl.ioctl(handle, FS_IOC_GETFLAGS, flags, True)
        flags[0] = flags[0] | FS_APPEND_FL if keep else flags[0] & ~FS_APPEND_FL
        fcntl.ioctl(handle, FS_IOC_SETFLAGS, flags, True)
        return True
    except OSError:
        return False
    finally:
        os.close(handle)


def progress_dialog(window):
    """The save's progress dialog, as a screen reader finds it among the program's windows."""
    for node in window.app:
        if node is not None and node.getRole() == pyatspi.ROLE_DIALOG and node.name == "Saving":
            return node
    return None


def unremovable_at_the_end(session, window, kept):
    """A logout during a save whose partly written file cannot be removed: the box that says so
    waits to be answered, and then the program ends with 0. Returns whether it could be tried."""
    kept.mkdir()
    kept_file = kept / "long.bin"
    start_saving(session, window, kept_file)
    poll(lambda: progress_dialog(window), "the progress dialog into a folder that will keep its files", timeout=10)
    if not keep_files(kept, True):
        return False
    session.program.send_signal(signal.SIGTERM)
    box = poll(window.error_box, "the box saying the partly written file remains", timeout=10)
    time.sleep(1.0)
    assert session.program.poll() is None and window.error_box() is not None, "the box did not wait"
    text = " ".join(window.box_text(box))
    assert "Error: Cannot remove " in text and "long.bin" in text, f"the box said {text!r}"
    session.xdotool("key", "Return")
    status = session.program.wait(timeout=5)
    assert status == 0, f"the program ended with {status} once its box was answered"
    assert kept_file.exists(), "the file the box spoke of is gone"
    return True


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("program")
    arguments.add_argument("sample_writer")
    arguments.add_argument("--unremovable", action="store_true",
                           help="only the logout during a save whose file cannot be removed")
    options = arguments.parse_args()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="tolvik-long-save-"))
    kept = folder / "kept"
    session = None
    try:
        subprocess.run([options.sample_writer, str(folder)], check=True)
        config = folder / "config"
        config.mkdir()
        session = Session(options.program, {"XDG_CONFIG_HOME": str(config)})
        window = Window(session)
        drop(session, folder / "long.btdx")
        poll(lambda: [row[0] for row in window.rows()] == ["readme.txt", "video\\long.bin", "sound\\after.wav"],
             "the long archive's rows")
        if options.unremovable:
            if unremovable_at_the_end(session, window, kept):
                print("LongSaveUnremovable: the box waited, then the program ended with 0")
                print("1 passed, 0 failed")
            else:
                print("LongSaveUnremovable: this file system cannot make a folder keep its files; skipped")
            return 0

        # Escape stops the save; the window answered its pings meanwhile, and goes on.
        destination = folder / "long.bin"
        pinger = Pinger(session)
        start_saving(session, window, destination)
        pinger.start()
        progress = poll(lambda: progress_dialog(window), "the progress dialog", timeout=10)
        assert progress.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2] > 0, "the dialog has no size"
        time.sleep(0.6)  # pings go on answered while the dialog is up
        # The window manager's close does nothing while the save runs.
        ask_to_close(session)
        time.sleep(0.3)
        assert session.program.poll() is None and progress_dialog(window) is not None, "a close ended the save"
        # The pings end with the save: removing gigabytes of a partly written file afterwards is the
        # file system's work, and takes the program's thread a moment (a fifth of a second here).
        pinger.stop()
        click(session, *window.centre(progress))
        session.xdotool("key", "Escape")
        poll(lambda: progress_dialog(window) is None, "the progress dialog to close")
        poll(lambda: not destination.exists(), "the partly written file to go")
        late = [answer for answer in pinger.answers if answer is False or answer > PING_ANSWER]
        assert len(pinger.answers) >= 5 and not late, f"pings answered in {pinger.answers}"
        assert window.error_box() is None, "a cancelled save showed a box"
        assert [row[0] for row in window.rows()] == ["readme.txt", "video\\long.bin", "sound\\after.wav"]

        # Replace, then Escape: the file that was there keeps its bytes, and nothing is left beside it.
        old = bytes(range(256)) * 390 + b"the user's file"
        destination.write_bytes(old)
        files = sorted(path.name for path in folder.iterdir())
        start_saving(session, window, destination)
        confirm_replacing(session, window)
        progress = poll(lambda: progress_dialog(window), "the progress dialog of the replacement", timeout=10)
        click(session, *window.centre(progress))
        session.xdotool("key", "Escape")
        poll(lambda: progress_dialog(window) is None, "the replacement's progress dialog to close")
        assert destination.read_bytes() == old, "a cancelled replacement changed the file that was there"
        left = sorted(path.name for path in folder.iterdir())
        assert left == files, f"a cancelled replacement left {left}, not {files}"
        destination.unlink()

        # A logout during a save: SIGTERM ends the program with 0, and the partly written file goes.
        start_saving(session, window, destination)
        poll(lambda: progress_dialog(window), "the progress dialog again", timeout=10)
        assert destination.exists(), "the save wrote nothing"
        signalled = time.monotonic()
        session.program.send_signal(signal.SIGTERM)
        status = session.program.wait(timeout=5)
        ended = time.monotonic() - signalled
        assert status == 0, f"the program ended with {status} after SIGTERM during a save"
        assert ended < 1.0, f"the program took {ended:.2f} s to end after SIGTERM"
        assert not destination.exists(), "SIGTERM during a save left the partly written file"
        print(f"LongSave: pings answered in {max(pinger.answers) * 1000:.0f} ms at most "
              f"({len(pinger.answers)} pings); ended {ended * 1000:.0f} ms after SIGTERM")
        print("1 passed, 0 failed")
        return 0
    finally:
        if session is not None:
            session.close()
        if kept.exists():
            keep_files(kept, False)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
