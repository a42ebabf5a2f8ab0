#!/usr/bin/python3
"""The real program under a storm of termination signals: once it has taken the signals over, each
run gets SIGTERM (or SIGINT, SIGHUP) every 2 ms until it is gone, as from a session manager that
repeats itself or a second Ctrl-C. Every run must end by its own exit with status 0, never by a
signal that arrived while it was ending.

Usage: test_termination.py PROGRAM
"""

import argparse
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from session import poll  # noqa: E402

RUNS = 20
TERMINATING = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def catches_terminating_signals(pid):
    """Whether the process catches the termination signals: from then on it handles them itself."""
    with open(f"/proc/{pid}/status") as status:
        mask = next(int(line.split()[1], 16) for line in status if line.startswith("SigCgt:"))
    return all(mask & (1 << (number - 1)) for number in TERMINATING)


def storm(program, environment, signals):
    """Starts the program, waits until it has the signals, sends them round every 2 ms until it is
    gone, and returns its exit status (negative: the signal that ended it)."""
    process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        poll(lambda: process.poll() is not None or catches_terminating_signals(process.pid), "the program's start")
        sent = 0
        while process.poll() is None:
            try:
                process.send_signal(signals[sent % len(signals)])
            except ProcessLookupError:
                break
            sent += 1
            time.sleep(0.002)
        return process.wait(timeout=10), sent
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    program = parser.parse_args().program
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
        failures = []
        rounds = [("SIGTERM", (signal.SIGTERM,))] * RUNS + [("SIGTERM, SIGINT and SIGHUP", TERMINATING)] * (RUNS // 2)
        for number, (name, signals) in enumerate(rounds, 1):
            status, sent = storm(program, environment, signals)
            if status != 0:
                failures.append(f"run {number} ({name}, {sent} sent): status {status}")
        print(f"Termination: {len(rounds) - len(failures)} of {len(rounds)} storms ended with status 0")
        for failure in failures:
            print(f"  {failure}")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
