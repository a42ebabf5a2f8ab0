#!/usr/bin/python3
"""The processes the real program starts can still be stopped. With no session bus set, the D-Bus
library starts one for the program (dbus-launch, a session dbus-daemon), and the accessibility bus
brings its own launcher, bus and registry. None of them may begin with SIGTERM, SIGINT or SIGHUP
blocked or ignored, and each must end on SIGTERM once the program has quit, as at a logout
(by its default action or its own handler, never only by SIGKILL).

The test makes itself the subreaper of what it starts, so that daemons which leave their parents
are still found among its descendants. Every process it finds is ended before it returns, and is
signalled only through a pidfd taken when it was found: a process number, once its process is
gone, may be given to another.

Usage: test_started_processes.py PROGRAM
"""

import argparse
import ctypes
import os
import pathlib
import select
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


def started(pid):
    """When the process began, in clock ticks since boot; None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            # The fields after the name, which ends at the last ')'; the start is the 22nd field.
            return int(stat.read().rsplit(")", 1)[1].split()[19])
    except (OSError, IndexError, ValueError):
        return None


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


def pidfds_of(pids):
    """A pidfd for each process of pids that is still the one found (the same start): by number,
    each process found; a process gone by now has none."""
    found = {pid: started(pid) for pid in pids}
    pidfds = {}
    for pid, start in found.items():
        try:
            pidfd = os.pidfd_open(pid)
        except ProcessLookupError:
            continue
        if start is not None and started(pid) == start:
            pidfds[pid] = pidfd
        else:
            os.close(pidfd)
    return pidfds


def send(pidfd, number):
    """Signals the process of pidfd; nothing once it has ended."""
    try:
        signal.pidfd_send_signal(pidfd, number)
    except ProcessLookupError:
        pass


def ended(pidfd):
    """Whether the process of pidfd has ended: its pidfd reads as ready then."""
    reap()
    return bool(select.select([pidfd], [], [], 0)[0])


def reap():
    """Collects the exit of every child that has ended (the daemons that came to this process too)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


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
    found = {}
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
            found = pidfds_of(descendants(os.getpid(), leave_out))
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
            left = [pid for pid in found if not ended(found[pid])]
            for pid in left:
                send(found[pid], signal.SIGTERM)
            for pid in left:
                try:
                    poll(lambda: ended(found[pid]), f"{names[pid]} to end", timeout=10)
                except AssertionError:
                    failures.append(f"{names[pid]} ({pid}) still runs 10 s after SIGTERM")
    finally:
        remaining = pidfds_of(descendants(os.getpid(), {display.process.pid}))
        for pidfd in remaining.values():
            send(pidfd, signal.SIGKILL)
        for pidfd in [*found.values(), *remaining.values()]:
            os.close(pidfd)
        display.close()
        reap()

    print(f"StartedProcesses: {len(found)} processes the program started ({', '.join(sorted(names.values()))})")
    for failure in failures:
        print(f"  {failure}")
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
