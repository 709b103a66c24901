"""Video calls for the journeys: the program with its video stack, the module kexora-video of the
build, set up as an installer does, and baresip from Debian as the far end, written by nobody
here, with its VP8 and its fake picture (colour bars: red, green, blue), configured from
tests/platform/video/baresip/ and driven through its console.

baresip binds its media to every address, so a video journey runs in a network of its own with
only the loopback up: `video.main()` starts the journey file again inside one (its desktop, the
program and baresip all meet there), with the desktop's sockets in folders of its own.

`VideoJourney` is the base of a video journey: `self.video_kexora()` gives an answering machine
whose panel has the video stack (or, with `stack=False`, the stack's platform chosen but its
module not installed), `self.start_far_end(answer_mode)` baresip, and `appear_as(kexora, panel)`
goes into Internet mode through the panel's Internet key as a user does, appearing as APPEAR_AS."""

import os
import socket
import subprocess
import sys
import tempfile
import threading

from . import journey, panel, tones
from .journey import Journey
from .sip import free_port
from .wait import wait_until

VIDEO_TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform",
                           "video")
# The Internet key, the overlay-video key and the video window's title.
INTERNET_KEY = 5152
VIDEO_KEY = 5081
VIDEO_WINDOW = "Video"
# The user the program appears as: the video user's fields as the directory dialog names them.
APPEAR_AS = {"First name:": "Ann", "Last name:": "Lee", "Country code:": "1",
             "Area code:": "555", "Phone number:": "0142", "E-mail address:": "ann@example.org"}
DIRECTORY = "Internet Video Phone: Appear As"
CALL_DIALOG = "Internet Call"
# Where the stack's platform is named and where an installer says its module lies.
PLATFORM = ("\\ControlPanel", "VideoPhonePlatform", "Marbek JUX 2.0")
STACK_KEY = "SOFTWARE\\Marbek\\Video Phone"
# The picture that stands for the program's camera: magenta on the left, yellow on the right.
PICTURE_LEFT = (255, 0, 255)
PICTURE_RIGHT = (255, 255, 0)
# baresip's bars, from the left.
BARS = ((255, 0, 0), (0, 255, 0), (0, 0, 255))
# What makes the SIP line's baresip (kxjourney.sip.Caller) a video telephone as the far end here
# is: its fake picture sent with VP8, and what it receives kept for its snapshots.
CALLER_VIDEO = ("video_source\tfakevideo,nil", "video_display\tfakevideo,nil",
                "video_size\t352x288", "video_fps\t15", "module\tvp8.so",
                "module\tfakevideo.so", "module\tsnapshot.so")


# Inside: the loopback up; X's sockets in a folder of their own, since the X server picks the
# first display number free in this network, which another desktop outside may have; the
# accessibility bus's socket, named after the display, in a runtime folder of its own.
_INSIDE = ('ip link set lo up && mount -t tmpfs tmpfs /tmp/.X11-unix && run=$(mktemp -d) && '
           'XDG_RUNTIME_DIR="$run" "$@"; status=$?; rm -rf "$run"; exit $status')


def main():
    """Runs the journey file in network and mount namespaces of its own."""
    if os.environ.get("KX_JOURNEY_OWN_NETWORK") != "1":
        env = dict(os.environ, KX_JOURNEY_OWN_NETWORK="1")
        os.execvpe("unshare", ["unshare", "-rnm", "sh", "-c", _INSIDE, "sh", sys.executable,
                               *sys.argv], env)
    journey.main()


def near(pixel, want, tolerance=70):
    return all(abs(a - b) < tolerance for a, b in zip(pixel, want))


def picture_pixel(path, x_share, y_share):
    """The (r, g, b) of a picture file at that share of its width and height."""
    size = subprocess.run(["convert", path, "-format", "%w %h", "info:"], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    x, y = int(width * x_share), int(height * y_share)
    raw = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "+repage", "-depth", "8",
                          "rgb:-"], check=True, capture_output=True).stdout
    return tuple(raw[:3])


def received_picture(peer):
    """The first picture baresip (a FarEnd, or a sip.Caller with CALLER_VIDEO) received from the
    program, saved by its snapshot module into its folder."""
    path = os.path.join(peer.folder, "received.png")
    peer.command(f"/snapshot_recv {path}")
    # The command answers before the file is there; a file being written is not whole yet.
    wait_until(lambda: os.path.exists(path) and subprocess.run(
        ["convert", path, "info:"], capture_output=True).returncode == 0,
        what="baresip's snapshot of the program's picture", explain=peer.log)
    return path


class FarEnd:
    """baresip as "bob" on its own ports, its console taking commands as UDP datagrams."""

    def __init__(self, workdir, answer_mode):
        self.folder = tempfile.mkdtemp(prefix="bob-", dir=workdir)
        self.port = free_port()
        self.console = free_port()
        sound = tones.write_samples(os.path.join(self.folder, "tone.wav"),
                                    [0] * (tones.RATE * 120))
        self._fill("config", {"@SIP_PORT@": self.port, "@CONSOLE_PORT@": self.console,
                              "@SOURCE@": sound})
        self._fill("accounts", {"@DOMAIN@": f"127.0.0.1:{self.port}",
                                "@REGISTRATION@": "regint=0;", "@ANSWERMODE@": answer_mode})
        self._log = []
        self.process = subprocess.Popen(["stdbuf", "-oL", "baresip", "-f", self.folder],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        wait_until(lambda: "baresip is ready" in self.log() or self.process.poll() is not None,
                   what="baresip to start", explain=self.log)
        assert self.process.poll() is None, self.log()

    def _fill(self, name, values):
        with open(os.path.join(VIDEO_TESTS, "baresip", name)) as source:
            text = source.read()
        for field, value in values.items():
            text = text.replace(field, str(value))
        with open(os.path.join(self.folder, name), "w") as target:
            target.write(text)

    def _read(self):
        for line in iter(self.process.stdout.readline, b""):
            self._log.append(line.decode("utf-8", "replace"))

    def log(self):
        return "".join(self._log)

    def address(self):
        return f"sip:bob@127.0.0.1:{self.port}"

    def command(self, text):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as console:
            console.sendto((text + "\n").encode(), ("127.0.0.1", self.console))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._reader.join(10)
        self.process.stdout.close()


class VideoJourney(Journey):
    def video_kexora(self, stack=True, before_start=None):
        """An answering machine set up by its wizard, then given its video stack as an installer
        does (or only the platform's name, the module missing, with stack=False), started again:
        the program, its panel and the port its stack listens on. before_start(kexora) may set
        more while it is stopped."""
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        self.assertEqual(kexora.terminate(), 0)
        picture = os.path.join(self.workdir, "me.png")
        subprocess.run(["convert", "-size", "160x240", "xc:magenta", "-size", "160x240",
                        "xc:yellow", "+append", picture], check=True)
        self.stack_port = free_port()
        modules = os.path.join(os.environ["KX_BUILD_TREE"], "lib", "kexora")
        directory = modules if stack else tempfile.mkdtemp(prefix="none-", dir=self.workdir)
        kexora.probe("local-string", *PLATFORM)
        kexora.probe("machine-string", STACK_KEY, "StackDirectory", directory)
        kexora.probe("local-string", "\\ControlPanel", "VideoSipAddress", "127.0.0.1")
        kexora.probe("local-string", "\\ControlPanel", "VideoSipPort", str(self.stack_port))
        kexora.probe("user-string", "\\ControlPanel", "VideoPictureFile", picture)
        if before_start:
            before_start(kexora)
        kexora = self.start_kexora(root=kexora.root, wait_running=stack)
        return kexora, panel.Panel(kexora)

    def start_far_end(self, answer_mode="auto"):
        far = FarEnd(self.workdir, answer_mode)
        self.addCleanup(far.stop)
        return far

    def appear_as(self, kexora, phone):
        """Internet mode through the Internet key: the user fills in the directory dialog's
        user, leaves "Let others reach me for calls" checked and says OK."""
        phone.click(INTERNET_KEY)
        kexora.wait_window(DIRECTORY)
        for label, text in APPEAR_AS.items():
            field = kexora.click(label, "text", window=DIRECTORY)
            kexora.desktop.key("ctrl+a")
            kexora.desktop.type_text(text)
            wait_until(lambda: field.text() == text, what=f"{label} {text} typed",
                       explain=field.text)
        reach = kexora.control("Let others reach me for calls", window=DIRECTORY)
        self.assertTrue(reach.checked)
        wait_until(lambda: kexora.control("OK", "push button", window=DIRECTORY).enabled,
                   what="the directory's OK to be enabled")
        self.shot("appear-as", kexora.wait_window(DIRECTORY))
        kexora.click("OK", "push button", window=DIRECTORY)
        kexora.wait_no_window(DIRECTORY)

    def video_window(self, kexora):
        return kexora.wait_window(VIDEO_WINDOW)

    def shows_bars(self, kexora):
        """Whether the video window's far picture shows baresip's bars, read from the screen."""
        windows = kexora.windows(VIDEO_WINDOW)
        if not windows:
            return False
        window = windows[0]
        y = window.y + window.height // 3
        row = kexora.desktop.pixels(window.x, y, window.width, 1)
        at = lambda share: tuple(row[3 * int(window.width * share):3 * int(window.width * share) + 3])
        return all(near(at(share), bar) for share, bar in zip((1 / 6, 1 / 2, 5 / 6), BARS))
