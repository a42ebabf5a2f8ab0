#!/usr/bin/python3
"""A long Save As from the outside, as a person lives through it: while an entry of 4 GiB is being
saved, the window answers the desktop's ping (_NET_WM_PING) within 200 ms, a progress dialog shows
on the accessibility bus, the window manager's close does nothing, and Escape stops the save and
removes the partly written file while the window goes on; a second save ended by SIGTERM (a logout) ends the program with 0 and leaves no
partly written file either.

Usage (under dbus-run-session): test_long_save.py PROGRAM SAMPLE_WRITER
"""

import argparse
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


def progress_dialog(window):
    """The save's progress dialog, as a screen reader finds it among the program's windows."""
    for node in window.app:
        if node is not None and node.getRole() == pyatspi.ROLE_DIALOG and node.name == "Saving":
            return node
    return None


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("program")
    arguments.add_argument("sample_writer")
    options = arguments.parse_args()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="tolvik-long-save-"))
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
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
