"""A private desktop for the end-to-end test: an Xvfb display, the accessibility bus on the D-Bus
session this process runs in (dbus-run-session provides it), and the program under test. Every
process started here is ended by close(), also when the test fails."""

import os
import subprocess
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


class Session:
    def __init__(self, program, environment=None):
        self.processes = []
        self.name = self._start_x_server()
        self.x = poll(lambda: display.Display(self.name), "the X server")
        os.environ["DISPLAY"] = self.name
        self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        time.sleep(0.3)
        program_environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(environment or {}))
        program_environment.pop("QT_QPA_PLATFORM", None)
        self.program = self._start([program], program_environment)
        self.window = poll(lambda: self.find_window("Tolvik unpacker"), "the program's window")

    def _start_x_server(self):
        """Starts Xvfb on a display it finds free itself, and returns the display's name. Tests that
        run side by side would otherwise both see the same number free and share one display."""
        read_end, write_end = os.pipe()
        with os.fdopen(read_end, "rb") as pipe:
            try:
                self.processes.append(subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                    pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            finally:
                os.close(write_end)  # so that the read ends, with nothing, if Xvfb exits first
            number = pipe.readline().strip()  # written once the server is listening
        if not number:
            raise RuntimeError("Xvfb did not start")
        return f":{int(number)}"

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
