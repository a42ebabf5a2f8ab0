#!/usr/bin/python3
"""A real screen reader on a list of a million rows: Orca, with what it would say written to its
debug file, says the table's true size when the list takes the focus, and each row the keys move
to, Down after Down and then End, from the first row to the last.

Orca is started without --replace, which would end every other Orca of this user: where one runs
already, this Orca ends at once and the test is skipped.

Usage (under dbus-run-session): test_screen_reader.py PROGRAM [ROWS]
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from session import Session, poll  # noqa: E402
from test_accessibility import name_of, write_archive  # noqa: E402
from test_end_to_end import Window, click, drop  # noqa: E402


# A line of what Orca would say: its time, the text in quotes, and the voice's settings after it
# (with a space before them from Orca 48 on).
SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*?)' ?(\{.*\})?$")


def spoken(log):
    """What Orca said, line by line, without the full stop that some of its versions end a line with."""
    if not log.exists():
        return []
    lines = log.read_text(errors="replace").splitlines()
    return [match.group(1).removesuffix(".") for match in map(SPEECH.search, lines) if match]


def end_orca(orca):
    if orca.poll() is None:
        orca.terminate()
        try:
            orca.wait(timeout=10)
        except subprocess.TimeoutExpired:
            orca.kill()
            orca.wait()


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("program")
    arguments.add_argument("rows", nargs="?", type=int, default=1_000_000)
    options = arguments.parse_args()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="tolvik-screen-reader-"))
    session = None
    orca = None
    try:
        archive = folder / "many.btdx"
        write_archive(archive, options.rows)
        session = Session(options.program, {"XDG_CONFIG_HOME": str(folder / "config")})
        window = Window(session)
        log = folder / "orca.log"
        # Orca's settings go to the test's own folder, under its home there (Orca told other places
        # for them through XDG_CONFIG_HOME hangs as it starts).
        environment = dict(os.environ, **session.display.environment(), HOME=str(folder))
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            environment.pop(name, None)
        orca = subprocess.Popen(["orca", f"--debug-file={log}"], env=environment, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        # Orca's debug file is written a block at a time: what it said is read once it has ended.
        # Until then, each step gives it time to hear and speak.
        poll(lambda: log.exists() or orca.poll() is not None, "Orca to start", timeout=30)
        time.sleep(4)
        if orca.poll() is not None:
            print("ScreenReader: Orca ended as it started (another may run for this user); skipped")
            return 0
        drop(session, archive)
        table = window.find(pyatspi.ROLE_TABLE, "Archive entries").queryTable()
        poll(lambda: table.nRows == options.rows, f"the table's {options.rows} rows", timeout=60)
        time.sleep(1)
        click(session, *window.centre(table.getAccessibleAt(0, 0)))
        time.sleep(1.5)
        for key in ("Down", "Down", "Down", "End"):
            session.xdotool("key", key)
            time.sleep(1.5)
        end_orca(orca)

        said = spoken(log)
        size = f"table with {options.rows} rows 4 columns"
        assert "Screen reader on" in said and size in said, f"Orca said {said}"
        rows = [line for line in said if line.startswith("dir\\")]
        expected = [name_of(row) for row in (1, 2, 3, options.rows - 1)]
        assert rows == expected, f"Orca read the rows as {rows}, not {expected}"
        print(f"ScreenReader: Orca said “{size}” and read rows 1, 2, 3 and {options.rows - 1:,} as the keys moved")
        print("1 passed, 0 failed")
        return 0
    finally:
        if orca is not None:
            end_orca(orca)
        if session is not None:
            session.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
