#!/usr/bin/python3
"""The real program on Wayland: started under a headless Weston compositor with Qt's Wayland
platform plugin and no X display to fall back on, it shows its window (read through the
accessibility bus, as the X11 tests read it), and on SIGTERM closes its window and exits with 0,
Qt having logged no warning of any category.

Usage (under dbus-run-session): test_wayland.py PROGRAM
"""

import argparse
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from session import poll  # noqa: E402
from test_end_to_end import Window  # noqa: E402

SOCKET = "wayland-tolvik-test"
# Each of Qt's messages on a line of its own, with its kind and logging category.
MESSAGE_PATTERN = "qt-message|%{type}|%{category}|%{message}"


def asked_by_the_screen_reader_side(category, text):
    """Qt's AT-SPI bridge warns when an AT-SPI client asks it for a method it does not implement
    (at-spi2-core 2.62 asks for GetApplicationBusAddress, which Qt 6.11 does not know). The asking
    is this test's own, reading the window as a screen reader would; the program does nothing
    wrong there."""
    return category == "qt.accessibility.atspi" and "does not implement" in text


def qt_messages(log):
    """The (kind, category, text) of every message Qt logged: debug, info, warning, critical or fatal."""
    messages = []
    for line in log.read_text(errors="replace").splitlines():
        if line.startswith("qt-message|"):
            _, kind, category, text = line.split("|", 3)
            messages.append((kind, category, text))
    return messages


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("program")
    options = arguments.parse_args()

    runtime = pathlib.Path(tempfile.mkdtemp(prefix="tolvik-wayland-"))
    runtime.chmod(0o700)
    environment = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "QT_QPA_PLATFORM")}
    environment["XDG_RUNTIME_DIR"] = str(runtime)
    processes = []

    def start(command, extra=None, **streams):
        process = subprocess.Popen(command, env=dict(environment, **(extra or {})), **streams)
        processes.append(process)
        return process

    try:
        start(["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--width=800", "--height=600",
               "--idle-time=0"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        poll(lambda: (runtime / SOCKET).exists(), "the compositor's socket")
        start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], stdout=subprocess.DEVNULL,
              stderr=subprocess.DEVNULL)
        time.sleep(0.3)
        log = runtime / "program.log"
        with open(log, "wb") as output:
            program = start([options.program], {"WAYLAND_DISPLAY": SOCKET, "QT_QPA_PLATFORM": "wayland",
                                                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                                                "QT_MESSAGE_PATTERN": MESSAGE_PATTERN},
                            stdout=output, stderr=subprocess.STDOUT)
        window = Window(None)
        # Under X11 the window is a "frame"; Qt gives it another role where it draws no frame itself.
        frame = poll(lambda: next((node for node in window.app if node is not None and node.name == "Tolvik unpacker"),
                                  None), "the program's window")
        assert window.find(pyatspi.ROLE_TABLE, "Archive entries", frame) is not None, "no list in the window"
        assert window.find(pyatspi.ROLE_TEXT, "Search", frame) is not None, "no search box in the window"
        assert program.poll() is None, "the program ended by itself"
        # A desktop ends its programs with SIGTERM: the program closes its window and exits with 0,
        # where a crash on the way out would end it by a signal.
        program.send_signal(signal.SIGTERM)
        program.wait(timeout=10)
        assert program.returncode == 0, f"the program ended with {program.returncode} on SIGTERM"
        complaints = [(kind, category, text) for kind, category, text in qt_messages(log)
                      if kind in ("warning", "critical", "fatal")
                      and not asked_by_the_screen_reader_side(category, text)]
        assert not complaints, f"Qt complained: {complaints}"
        print("Wayland: 1 passed, 0 failed")
        return 0
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
