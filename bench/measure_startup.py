#!/usr/bin/python3
"""Times start-up to a visible window, for the program and for a minimal Qt Widgets program,
alternating runs under one private Xvfb display that only it can reach. Prints one line per program:
    startup_ms NAME MEDIAN MIN MAX
Usage: measure_startup.py RUNS PROGRAM:TITLE...
"""

import os
import pathlib
import statistics
import subprocess
import sys
import time

from Xlib import X, display

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from session import PrivateDisplay  # noqa: E402

DEADLINE = 20.0


def visible_window(connection, title):
    for window in connection.screen().root.query_tree().children:
        try:
            if window.get_wm_name() == title and window.get_attributes().map_state == X.IsViewable:
                return True
        except Exception:
            pass
    return False


def time_once(connection, private, program, title):
    environment = dict(os.environ, **private.environment())
    environment.pop("QT_QPA_PLATFORM", None)
    started = time.monotonic()
    process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - started < DEADLINE:
            if visible_window(connection, title):
                return (time.monotonic() - started) * 1000
            time.sleep(0.001)
        sys.exit(f"{program} showed no window '{title}'")
    finally:
        process.kill()
        process.wait()


def main():
    runs = int(sys.argv[1])
    programs = [argument.split(":", 1) for argument in sys.argv[2:]]
    private = PrivateDisplay()
    try:
        os.environ["XAUTHORITY"] = private.authority
        connection = display.Display(private.name)
        times = {program: [] for program, _ in programs}
        for _ in range(runs):
            for program, title in programs:
                times[program].append(time_once(connection, private, program, title))
        for program, _ in programs:
            values = times[program]
            print(f"startup_ms {os.path.basename(program)} {statistics.median(values):.1f} "
                  f"{min(values):.1f} {max(values):.1f}")
    finally:
        private.close()


if __name__ == "__main__":
    main()
