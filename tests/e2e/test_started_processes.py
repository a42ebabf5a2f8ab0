#!/usr/bin/python3
"""The processes the real program starts can still be stopped. With no session bus set, the D-Bus
library starts one for the program (dbus-launch, a session dbus-daemon), and the accessibility bus
brings its own launcher, bus and registry. None of them may begin with SIGTERM, SIGINT or SIGHUP
blocked or ignored, and each must end on SIGTERM once the program has quit, as at a logout
(by its default action or its own handler, never only by SIGKILL).

The test makes itself the subreaper of what it starts, so that daemons which leave their parents
are still found among its descendants. Every process it finds is ended before it returns.

Usage: test_started_processes.py PROGRAM
"""

import argparse
import ctypes
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from session import PrivateDisplay, poll  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36
TERMINATING = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
TERMINATING_MASK = sum(1 << (number - 1) for number in TERMINATING)


def status_of(pid):
    """The fields of /proc/PID/status; empty when the process is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            return dict(line.rstrip("\n").split(":\t", 1) for line in status if ":\t" in line)
    except OSError:
        return {}


def descendants(ancestor, leave_out):
    """The live processes below ancestor (a zombie is gone), but those of leave_out."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            status = status_of(int(entry))
            if status and not status.get("State", "").startswith("Z"):
                parents[int(entry)] = int(status["PPid"])
    found = []
    for pid in parents:
        parent = parents[pid]
        while parent in parents and parent != ancestor:
            parent = parents[parent]
        if parent == ancestor and pid not in leave_out:
            found.append(pid)
    return found


def name_of(pid):
    return status_of(pid).get("Name", "?")


def reap():
    """Collects the exit of every child that has ended (the daemons that came to this process too)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def gone(pid):
    reap()
    return not status_of(pid) or status_of(pid).get("State", "").startswith("Z")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    program = parser.parse_args().program
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("StartedProcesses: cannot become a subreaper", file=sys.stderr)
        return 1
    failures = []
    display = PrivateDisplay()
    leave_out = {display.process.pid}
    found = []
    names = {}
    try:
        with tempfile.TemporaryDirectory() as home:
            environment = dict(os.environ, **display.environment(), HOME=home, XDG_RUNTIME_DIR=home,
                               XDG_CONFIG_HOME=os.path.join(home, "config"), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                               QT_QPA_PLATFORMTHEME="gtk3")
            for name in ("DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS"):
                environment.pop(name, None)
            process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            leave_out.add(process.pid)
            # The session bus comes first, the accessibility bus's processes after it.
            poll(lambda: any(name_of(pid) == "at-spi2-registr" for pid in descendants(os.getpid(), leave_out)),
                 "the accessibility registry the program's session started", timeout=30)
            time.sleep(1)  # whatever else starts with it
            found = descendants(os.getpid(), leave_out)
            names = {pid: name_of(pid) for pid in found}
            for pid in found:
                status = status_of(pid)
                for field in ("SigBlk", "SigIgn"):
                    if int(status.get(field, "0"), 16) & TERMINATING_MASK:
                        failures.append(f"{names[pid]} ({pid}) has {field}: {status.get(field)}")

            process.send_signal(signal.SIGTERM)
            status = process.wait(timeout=10)
            if status != 0:
                failures.append(f"the program ended with status {status}")
            # SIGTERM to each that is left, as at a logout. dbus-launch's own handler ends its bus
            # at once and itself a few seconds later.
            left = [pid for pid in found if not gone(pid)]
            for pid in left:
                os.kill(pid, signal.SIGTERM)
            for pid in left:
                try:
                    poll(lambda: gone(pid), f"{names[pid]} to end", timeout=10)
                except AssertionError:
                    failures.append(f"{names[pid]} ({pid}) still runs 10 s after SIGTERM")
    finally:
        for pid in descendants(os.getpid(), {display.process.pid}):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        display.close()
        reap()

    print(f"StartedProcesses: {len(found)} processes the program started ({', '.join(sorted(names.values()))})")
    for failure in failures:
        print(f"  {failure}")
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
