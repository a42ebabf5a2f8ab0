#!/usr/bin/python3
"""Times start-up to a visible window, for the program and for a minimal Qt Widgets program,
alternating runs under one private Xvfb display. Prints one line per program:
    startup_ms NAME MEDIAN MIN MAX
Usage: measure_startup.py RUNS PROGRAM:TITLE...
"""

import os
import statistics
import subprocess
import sys
import time

from Xlib import X, display

DEADLINE = 20.0


def start_xvfb():
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            try:
                return server, f":{number}", display.Display(f":{number}")
            except Exception:
                if server.poll() is not None:
                    break
                time.sleep(0.02)
        server.kill()
    sys.exit("no display could be started")


def visible_window(connection, title):
    for window in connection.screen().root.query_tree().children:
        try:
            if window.get_wm_name() == title and window.get_attributes().map_state == X.IsViewable:
                return True
        except Exception:
            pass
    return False


def time_once(connection, name, program, title):
    environment = dict(os.environ, DISPLAY=name)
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
    server, name, connection = start_xvfb()
    try:
        times = {program: [] for program, _ in programs}
        for _ in range(runs):
            for program, title in programs:
                times[program].append(time_once(connection, name, program, title))
        for program, _ in programs:
            values = times[program]
            print(f"startup_ms {os.path.basename(program)} {statistics.median(values):.1f} "
                  f"{min(values):.1f} {max(values):.1f}")
    finally:
        server.kill()
        server.wait()


if __name__ == "__main__":
    main()
