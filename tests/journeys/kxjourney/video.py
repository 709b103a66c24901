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
goes into Internet mode through the panel's Internet key as a user does, appearing as APPEAR_AS.
`SoundServer` is the computer's sound device for a journey that listens to a call's sound: the
program's microphone hears a steady tone, what its speaker plays is recorded (played())."""

import array
import os
import socket
import subprocess
import sys
import tempfile
import threading

from . import journey, panel, tones
from .journey import Journey
from .sip import free_port, recorded, voice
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


# The tone the program's microphone hears from a SoundServer, and how loud a stretch of a far
# end's recording must be to hold it (the tone's mean level is some 10000; silence sent as G.711
# decodes to a few units).
MICROPHONE_HZ = 1000
TONE_LEVEL = 2000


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


def level(samples):
    """The mean loudness of the samples."""
    return sum(abs(v) for v in samples) / max(len(samples), 1)


def hears_tone(peer, seconds=0.5):
    """Whether the last stretch of what the far end heard holds the program's microphone tone."""
    return level(peer.heard()[-int(tones.RATE * seconds):]) > TONE_LEVEL


def hears_silence(peer, seconds=0.5):
    """Whether the last stretch of what the far end heard (a whole stretch of it) is silent."""
    return is_silent(peer.heard(), seconds)


def is_silent(samples, seconds=0.5):
    """Whether the last stretch of the samples (a whole stretch of them) is silent."""
    last = samples[-int(tones.RATE * seconds):]
    return len(last) == int(tones.RATE * seconds) and level(last) < TONE_LEVEL / 10


class SoundServer:
    """A PulseAudio server of the journey's own, as the computer's sound device: its microphone a
    steady MICROPHONE_HZ tone, its speaker a sink whose sound is recorded (played()). A program
    started with `env` uses it."""

    def __init__(self, folder):
        self.folder = folder
        socket_path = os.path.join(folder, "native")
        self.env = {"PULSE_SERVER": f"unix:{socket_path}"}
        self._log_path = os.path.join(folder, "pulseaudio.log")
        with open(self._log_path, "ab") as log:
            self.process = subprocess.Popen(
                ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                 "--use-pid-file=no", "--log-level=info",
                 "--load=module-null-sink sink_name=kx_speaker",
                 f"--load=module-sine-source source_name=kx_microphone frequency={MICROPHONE_HZ}",
                 f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket_path}"],
                env=dict(os.environ, HOME=folder), stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT)
        wait_until(lambda: "Daemon startup complete" in self.log() or
                   self.process.poll() is not None, what="PulseAudio to start", explain=self.log)
        assert self.process.poll() is None, self.log()
        # The tone, not the speaker's monitor, is the microphone programs get.
        subprocess.run(["pactl", "-s", self.env["PULSE_SERVER"], "set-default-source",
                        "kx_microphone"], check=True)
        self._speaker_path = os.path.join(folder, "speaker.raw")
        with open(self._speaker_path, "wb") as speaker:
            self.recorder = subprocess.Popen(
                ["parec", "-s", self.env["PULSE_SERVER"], "-d", "kx_speaker.monitor", "--raw",
                 "--format=s16le", f"--rate={tones.RATE}", "--channels=1", "--latency-msec=20"],
                stdin=subprocess.DEVNULL, stdout=speaker, stderr=subprocess.DEVNULL)

    def played(self):
        """What the speaker has played so far (silence while nothing plays), as samples at the
        line's rate."""
        with open(self._speaker_path, "rb") as speaker:
            raw = speaker.read()
        samples = array.array("h")
        samples.frombytes(raw[:len(raw) // 2 * 2])
        return samples.tolist()

    def log(self):
        with open(self._log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def stop(self):
        for process in (self.recorder, self.process):
            if process.poll() is None:
                process.terminate()
                process.wait(10)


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
    """baresip as "bob" on its own ports, its console taking commands as UDP datagrams; it
    "speaks" into its calls (sip.voice) and records what it hears (heard())."""

    def __init__(self, workdir, answer_mode):
        self.folder = tempfile.mkdtemp(prefix="bob-", dir=workdir)
        self.recordings = os.path.join(self.folder, "recordings")
        os.makedirs(self.recordings)
        self.port = free_port()
        self.console = free_port()
        sound = tones.write_samples(os.path.join(self.folder, "voice.wav"), voice(120))
        self._fill("config", {"@SIP_PORT@": self.port, "@CONSOLE_PORT@": self.console,
                              "@SOURCE@": sound})
        with open(os.path.join(self.folder, "config"), "a") as more:
            more.write(f"snd_path\t{self.recordings}\nmodule\tsndfile.so\n")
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

    def heard(self):
        return recorded(self.recordings)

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
    def video_kexora(self, stack=True, before_start=None, env=None):
        """An answering machine set up by its wizard, then given its video stack as an installer
        does (or only the platform's name, the module missing, with stack=False), started again
        (env adding to its environment): the program, its panel and the port its stack listens
        on. before_start(kexora) may set more while it is stopped."""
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
        kexora = self.start_kexora(root=kexora.root, env=env, wait_running=stack)
        return kexora, panel.Panel(kexora)

    def start_sound(self):
        """The computer's sound device for the programs started after it (their env)."""
        sound = SoundServer(tempfile.mkdtemp(prefix="pulse-", dir=self.workdir))
        self.addCleanup(sound.stop)
        return sound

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
