"""A private desktop for the end-to-end test: an Xvfb display that only this test can reach, the
accessibility bus on the D-Bus session this process runs in (dbus-run-session provides it), and
the program under test. Every process started here is ended by close(), also when the test fails."""

import os
import secrets
import shutil
import subprocess
import tempfile
import time

from Xlib import X, display


def poll(condition, what, timeout=15.0, interval=0.02):
    """Waits, boundedly, until condition() returns something true, and returns it."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            result = condition()
        except Exception:
            result = None
        if result:
            return result
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


class PrivateDisplay:
    """An Xvfb display on a number it finds free itself, which only holders of its cookie can reach:
    the server is given a random cookie, and the clients a file of their own naming it (XAUTHORITY),
    both in a folder only this user can read. Without the cookie a client is refused, whoever it
    runs as. close() ends the server and then removes the folder."""

    def __init__(self, geometry="1024x768x24"):
        self.folder = tempfile.mkdtemp(prefix="tolvik-display-")
        self.process = None
        try:
            cookie = secrets.token_hex(16)
            server_authority = os.path.join(self.folder, "server")
            self.authority = os.path.join(self.folder, "clients")
            # The server takes every cookie of its file, whatever display the entry names.
            self._add_cookie(server_authority, ":0", cookie)
            self.name = self._start_server(geometry, server_authority)
            self._add_cookie(self.authority, self.name, cookie)
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _add_cookie(path, display_name, cookie):
        """Adds the cookie for display_name to the authority file at path, giving it to xauth on its
        standard input: on its command line any local user could read it while xauth runs."""
        subprocess.run(["xauth", "-q", "-f", path, "source", "-"], input=f"add {display_name} . {cookie}\n",
                       text=True, check=True, timeout=10, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _start_server(self, geometry, server_authority):
        """Starts Xvfb and returns the display's name once it listens. Tests that run side by side
        would otherwise both see the same number free and share one display."""
        read_end, write_end = os.pipe()
        with os.fdopen(read_end, "rb") as pipe:
            try:
                self.process = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-auth", server_authority, "-screen", "0", geometry,
                     "-nolisten", "tcp"],
                    pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            finally:
                os.close(write_end)  # so that the read ends, with nothing, if Xvfb exits first
            number = pipe.readline().strip()  # written once the server is listening
        if not number:
            raise RuntimeError("Xvfb did not start")
        return f":{int(number)}"

    def environment(self):
        """What a client needs to reach the display."""
        return {"DISPLAY": self.name, "XAUTHORITY": self.authority}

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class Session:
    def __init__(self, program, environment=None):
        self.processes = []
        self.display = PrivateDisplay()
        try:
            self.name = self.display.name
            os.environ.update(self.display.environment())
            self.x = poll(lambda: display.Display(self.name), "the X server")
            self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
            time.sleep(0.3)
            program_environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(environment or {}))
            program_environment.pop("QT_QPA_PLATFORM", None)
            self.program = self._start([program], program_environment)
            self.window = poll(lambda: self.find_window("Tolvik unpacker"), "the program's window")
        except BaseException:
            self.close()
            raise

    def _start(self, command, environment=None):
        process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def mapped_windows(self):
        """The top-level windows shown on the display (a window that goes away meanwhile is skipped)."""
        windows = []
        for window in self.x.screen().root.query_tree().children:
            try:
                if window.get_attributes().map_state == X.IsViewable:
                    windows.append(window)
            except Exception:
                pass
        return windows

    @staticmethod
    def _quietly(question, window):
        try:
            return question(window)
        except Exception:
            return False

    def find_window(self, title):
        return next((w for w in self.mapped_windows() if self._quietly(lambda w: w.get_wm_name() == title, w)), None)

    def popup_window(self):
        """A mapped override-redirect window: an open popup menu."""
        def is_popup(window):
            geometry = window.get_geometry()
            return window.get_attributes().override_redirect and geometry.width > 20 and geometry.height > 10
        return next((w for w in self.mapped_windows() if self._quietly(is_popup, w)), None)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], check=True, env=dict(os.environ, DISPLAY=self.name), timeout=10)

    def screenshot(self, path, window=None):
        target = str((window or self.window).id)
        subprocess.run(["import", "-window", target, path], check=True, timeout=20,
                       env=dict(os.environ, DISPLAY=self.name))

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.display.close()
