"""An X desktop of the journey's own: Xvfb on a display it picks itself (-displayfd), openbox as
the window manager, a session D-Bus and the accessibility bus on it. Real input goes in through
XTest (xdotool); what the desktop shows comes out as the window manager's window list (wmctrl) and
screenshots (ImageMagick's import).

Every process started here is ended when the desktop closes, in the reverse order."""

import os
import re
import signal
import subprocess

from .wait import wait_until


class Window:
    """One managed top-level window, as wmctrl lists it."""

    def __init__(self, wid, pid, x, y, width, height, wm_class, title):
        self.id = wid
        self.pid = pid
        self.x, self.y, self.width, self.height = x, y, width, height
        self.wm_class = wm_class
        self.title = title

    def __repr__(self):
        return f"<window {self.id} pid {self.pid} '{self.title}' {self.width}x{self.height}>"


class Desktop:
    WIDTH = 1280
    HEIGHT = 1024

    def __init__(self, workdir):
        self._workdir = workdir
        self._processes = []
        self.env = dict(os.environ)
        # Nothing of the caller's desktop may leak in.
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY",
                     "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        try:
            self._start_display()
            self._start_session_bus()
            self._start_window_manager()
            self._start_accessibility_bus()
        except BaseException:
            self.close()
            raise

    # Start-up -----------------------------------------------------------------------------------

    def _spawn(self, argv, **kwargs):
        with open(os.path.join(self._workdir, os.path.basename(argv[0]) + ".log"), "ab") as log:
            process = subprocess.Popen(argv, env=self.env, stdout=log, stderr=log,
                                       stdin=subprocess.DEVNULL, **kwargs)
        self._processes.append(process)
        return process

    def _start_display(self):
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     f"{self.WIDTH}x{self.HEIGHT}x24", "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb ended before it named its display")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display

    def _start_session_bus(self):
        read_end, write_end = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--print-address={write_end}"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            address = pipe.readline().decode().strip()
        if not address:
            raise RuntimeError("the session D-Bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_window_manager(self):
        # The X server takes on the keyboard map of the device that sends a key, and the first
        # XTest key would change it: openbox then drops its key bindings and grabs them anew,
        # and a chord sent in between goes to the focused window instead (Alt+F4 closes
        # nothing). One key before openbox starts makes that change while nothing listens.
        self.xdotool("key", "shift")
        self._spawn(["openbox", "--sm-disable"])
        # openbox announces itself on the root window once it manages the screen.
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self._output(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), what="openbox to manage the screen")

    def _start_accessibility_bus(self):
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_until(lambda: "org.a11y.Bus" in self._output(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"]),
            what="the accessibility bus")
        # Qt serves the bus only when asked to; the journeys' programs are.
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["QT_ACCESSIBILITY"] = "1"
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env["NO_AT_BRIDGE"] = "0"

    def close(self):
        for process in reversed(self._processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in reversed(self._processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self._processes.clear()

    # Looking ---------------------------------------------------------------------------------------

    def _output(self, argv):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True)
        return result.stdout

    def windows(self):
        """The managed top-level windows, top of the stacking order last (wmctrl's order)."""
        listing = self._output(["wmctrl", "-lpGx"])
        windows = []
        for line in listing.splitlines():
            match = re.match(r"(0x[0-9a-f]+)\s+-?\d+\s+(\d+)\s+(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)"
                             r"\s+(\S+)\s+\S+\s?(.*)$", line)
            if match:
                wid, pid, x, y, w, h, wm_class, title = match.groups()
                windows.append(Window(wid, int(pid), int(x), int(y), int(w), int(h), wm_class,
                                      title))
        return windows

    def find_windows(self, title=None, pid=None):
        """Windows whose title matches the regular expression (whole), of the process given."""
        return [w for w in self.windows()
                if (title is None or re.fullmatch(title, w.title))
                and (pid is None or w.pid == pid)]

    def wait_window(self, title, pid=None, timeout=60):
        found = []
        wait_until(lambda: found.extend(self.find_windows(title, pid)) or found,
                   timeout=timeout, what=f"a window titled '{title}'", explain=self.describe)
        return found[0]

    def wait_no_window(self, title, pid=None, timeout=60):
        wait_until(lambda: not self.find_windows(title, pid), timeout=timeout,
                   what=f"no window titled '{title}'", explain=self.describe)

    def describe(self):
        """The window list and which window has the keyboard: what a failed wait reports."""
        active = self.active_window_id()
        return f"windows: {self.windows()}; active: {hex(active) if active else None}"

    def stacking(self):
        """The managed windows' ids from the bottom of the stacking order to its top."""
        text = self._output(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(wid, 16) for wid in re.findall(r"0x[0-9a-f]+", text)]

    def transient_for(self, window):
        """The id of the window this one is a dialog of, or None."""
        text = self._output(["xprop", "-id", window.id, "WM_TRANSIENT_FOR"])
        match = re.search(r"window id # (0x[0-9a-f]+)", text)
        return int(match.group(1), 16) if match else None

    def covering(self, window, x, y):
        """The windows that stand above the window at that point of the screen, but for its
        own dialogs (which the window manager keeps above it)."""
        order = self.stacking()
        below = order.index(int(window.id, 16)) if int(window.id, 16) in order else len(order)
        found = []
        for other in self.windows():
            wid = int(other.id, 16)
            if wid not in order or order.index(wid) <= below:
                continue
            left, top, width, height = self.frame_rect(other)
            if (left <= x < left + width and top <= y < top + height
                    and self.transient_for(other) != int(window.id, 16)):
                found.append(other)
        return found

    def bring_forward(self, window, x, y):
        """Raises the window where another covers that point of it, as a user brings a window
        forward before clicking what it shows there."""
        if not self.covering(window, x, y):
            return
        self.xdotool("windowactivate", window.id)
        wait_until(lambda: not self.covering(window, x, y),
                   what=f"'{window.title}' in front at ({x}, {y})", explain=self.describe)

    def active_window_id(self):
        text = self._output(["xprop", "-root", "_NET_ACTIVE_WINDOW"])
        match = re.search(r"window id # (0x[0-9a-f]+)", text)
        return int(match.group(1), 16) if match else None

    def screenshot(self, path, window=None):
        """The screen, or one window with its frame, as a PNG."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        argv = ["import", "-display", self.display, "-window", "root"]
        if window is not None:
            x, y, width, height = self.frame_rect(window)
            argv += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
        subprocess.run(argv + [path], env=self.env, check=True, capture_output=True)
        return path

    def pixels(self, x, y, width, height):
        """The raw RGB pixels of a region of the screen, one byte a colour, row by row."""
        return subprocess.run(["import", "-display", self.display, "-window", "root", "-crop",
                               f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                              env=self.env, check=True, capture_output=True).stdout

    # Real input --------------------------------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                       capture_output=True)

    def move(self, x, y):
        # No --sync: it waits for a motion that never comes when the pointer is there already;
        # XTest keeps the order of the events anyway.
        self.xdotool("mousemove", int(x), int(y))

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def drag(self, x, y, to_x, to_y):
        """The left button pressed at one point, moved in steps and let go at another."""
        self.move(x, y)
        self.xdotool("mousedown", 1)
        for step in range(1, 5):
            self.move(x + (to_x - x) * step // 4, y + (to_y - y) * step // 4)
        self.xdotool("mouseup", 1)

    def double_click(self, x, y):
        self.click(x, y, repeat=2)

    def key(self, *keys):
        """Key chords as xdotool names them: "Return", "alt+F4", "ctrl+Tab"."""
        self.xdotool("key", "--clearmodifiers", "--delay", 40, *keys)

    def type_text(self, text):
        self.xdotool("type", "--clearmodifiers", "--delay", 20, text)

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window.id)

    def frame_extents(self, window):
        """(left, right, top, bottom): the window manager's frame around the window."""
        text = self._output(["xprop", "-id", window.id, "_NET_FRAME_EXTENTS"])
        match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", text)
        return tuple(int(v) for v in match.groups()) if match else (0, 0, 0, 0)

    def frame_rect(self, window):
        """(x, y, width, height) of the window with its frame on the screen. wmctrl gives a
        decorated window's place moved by the frame's left and top widths once more."""
        left, right, top, bottom = self.frame_extents(window)
        return (window.x - 2 * left, window.y - 2 * top, window.width + left + right,
                window.height + top + bottom)

    def close_button(self, window):
        """Where the title bar's close button (the last one of openbox's title bar) is."""
        x, y, width, _ = self.frame_rect(window)
        _, right, top, _ = self.frame_extents(window)
        return x + width - right - top // 2 - 1, y + top // 2
