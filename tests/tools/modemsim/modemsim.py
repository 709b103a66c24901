"""The simulated modem pair (kexora-modemsim) and the outside programs the tests run on it.

`ModemPair` starts the simulator in a temporary folder and talks to its control socket; `Vm`
runs mgetty-voice's vm on one of its ports in a private mount namespace, since vm reads its
configuration and writes its log only at fixed system paths; `AtPort` is a raw client for the
checks that speak AT themselves. Waits are by condition with a deadline, never by sleeping.
"""

import array
import math
import os
import select
import shutil
import socket
import subprocess
import tempfile
import termios
import time
import tty

DEADLINE = 60.0 if not os.environ.get("KX_SLOW") else 180.0


def wait_until(condition, what, deadline=DEADLINE):
    """Runs `condition` until it returns something true; fails naming `what` at the deadline."""
    end = time.monotonic() + deadline
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        select.select([], [], [], 0.05)


class ModemPair:
    def __init__(self, *options, workdir=None):
        self.exe = os.environ["KEXORA_MODEMSIM"]
        self.dir = workdir or tempfile.mkdtemp(prefix="modemsim-")
        os.makedirs(self.dir, exist_ok=True)
        self.log_path = os.path.join(self.dir, "modemsim.log")
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(
            [self.exe, "--dir", self.dir, "--trace", *options],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        ready = self.proc.stdout.readline()
        if not ready.startswith("ready"):
            raise AssertionError("kexora-modemsim did not start: " + self.read_log())
        self.port = {"a": os.path.join(self.dir, "modem-a"),
                     "b": os.path.join(self.dir, "modem-b")}
        self._control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._control.connect(os.path.join(self.dir, "control"))
        self._reader = self._control.makefile("r")

    def command(self, line):
        self._control.sendall((line + "\n").encode())
        answer = self._reader.readline().strip()
        if not answer.startswith("OK"):
            raise AssertionError(f"control '{line}': {answer}")
        return answer[2:].strip()

    def status(self, port):
        return dict(item.split("=", 1) for item in self.command("status " + port).split()
                    if "=" in item)

    def wait_line(self, port, state, deadline=DEADLINE):
        wait_until(lambda: self.status(port)["line"] == state, f"line {port} {state}", deadline)

    def read_log(self):
        self.log.flush()
        return _read_text(self.log_path)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=30)
        self._reader.close()
        self._control.close()
        self.proc.stdout.close()
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        if exc[0] is None and not os.environ.get("KX_KEEP"):
            shutil.rmtree(self.dir, ignore_errors=True)
        else:
            print("kept", self.dir)


class AtPort:
    """The computer's end of one simulated port, in raw mode."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        self.buffer = b""

    def write(self, data):
        os.write(self.fd, data)

    def read_available(self, timeout=0.05):
        while select.select([self.fd], [], [], timeout)[0]:
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return False
            if not chunk:
                return False
            self.buffer += chunk
            timeout = 0
        return True

    def expect(self, pattern, deadline=DEADLINE):
        """Waits until `pattern` arrived; returns what came up to and including it."""
        def arrived():
            self.read_available()
            return pattern in self.buffer
        wait_until(arrived, repr(pattern) + " (got " + repr(self.buffer[-200:]) + ")", deadline)
        end = self.buffer.index(pattern) + len(pattern)
        taken, self.buffer = self.buffer[:end], self.buffer[end:]
        return taken

    def command(self, line, result=b"OK\r\n", deadline=DEADLINE):
        self.write(line.encode() + b"\r")
        return self.expect(result, deadline)

    def close(self):
        os.close(self.fd)


class Vm:
    """mgetty-voice's vm on one port, with a configuration and log folder of its own."""

    def __init__(self, workdir, name, port_path, extra_config=""):
        self.root = os.path.join(workdir, "vm-" + name)
        self.etc = os.path.join(self.root, "etc")
        self.logdir = os.path.join(self.root, "log")
        os.makedirs(self.etc, exist_ok=True)
        os.makedirs(self.logdir, exist_ok=True)
        with open(os.path.join(self.etc, "voice.conf"), "w") as f:
            f.write("voice_log_level 6\nport_speed 38400\ndo_hard_flow false\n"
                    "rec_silence_len 0\n" + extra_config)
        # vm takes the device relative to /dev.
        self.device = os.path.relpath(port_path, "/dev")
        self.proc = None

    def start(self, *args, stdin=None):
        unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-Urm"]
        script = ("mount --bind \"$1\" /etc/mgetty && mount --bind \"$2\" /var/log/mgetty && "
                  "shift 2 && exec vm \"$@\"")
        self.output = open(os.path.join(self.root, "output"), "w")
        self.proc = subprocess.Popen(
            [*unshare, "sh", "-c", script, "vm", self.etc, self.logdir, *args[:1], "-l",
             self.device, *args[1:]], stdout=self.output, stderr=subprocess.STDOUT, stdin=stdin)
        return self

    def wait(self, deadline=DEADLINE):
        wait_until(lambda: self.proc.poll() is not None, "vm " + self.device + " to end", deadline)
        self.output.close()
        return self.proc.returncode

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=30)

    def log(self):
        return _read_text(os.path.join(self.logdir, "vm.log"))

    def text_output(self):
        return _read_text(os.path.join(self.root, "output"))


def _read_text(path):
    if not os.path.exists(path):
        return ""
    with open(path, errors="replace") as f:
        return f.read()


# --- Sound files ----------------------------------------------------------------------------

def ulaw_to_linear(byte):
    byte = ~byte & 0xff
    sign, exponent, mantissa = byte & 0x80, (byte >> 4) & 0x07, byte & 0x0f
    magnitude = ((mantissa << 3) + 0x84) << exponent
    return (0x84 - magnitude) if sign else (magnitude - 0x84)


def linear_to_ulaw(x):
    if x < 0:
        x, mask = 0x84 - x - 1, 0x7f
    else:
        x, mask = 0x84 + x, 0xff
    seg = (x | 0xff).bit_length() - 8
    return (0x7f if seg >= 8 else (seg << 4) | ((x >> (seg + 3)) & 0x0f)) ^ mask


def linear_to_alaw(x):
    if x >= 0:
        mask = 0xd5
    else:
        x, mask = -x - 1, 0x55
    seg = (x | 0xff).bit_length() - 8
    if seg >= 8:
        return 0x7f ^ mask
    return ((seg << 4) | ((x >> (seg + 3 if seg else 4)) & 0x0f)) ^ mask


def alaw_to_linear(byte):
    byte ^= 0x55
    i = (byte & 0x0f) << 4
    seg = (byte & 0x70) >> 4
    i = (i + 0x108) << (seg - 1) if seg else i + 8
    return i if byte & 0x80 else -i


def read_prompt(path):
    """The samples of one of the program's voice prompts (8 kHz mu-law WAV)."""
    with open(path, "rb") as f:
        data = f.read()
    start = data.index(b"data") + 8
    return [ulaw_to_linear(b) for b in data[start:]]


# vm's V253modem driver numbers G.711 mu-law 10 and A-law 11. The pvf tools' A-law is not
# G.711's (its silence is 0xd5 inverted), so these two are coded here, in G.711 as a modem has it.
_G711 = {10: (linear_to_ulaw, ulaw_to_linear), 11: (linear_to_alaw, alaw_to_linear)}
_RMD_HEADER = 32  # "RMD1", the modem type, compression, rate, bits, reserved


def write_rmd(samples, compression, path, workdir):
    """Writes samples as a vm sound file of the V253modem driver in vm's `compression`."""
    raw = os.path.join(workdir, "samples.raw")
    with open(raw, "wb") as f:
        array.array("h", samples).tofile(f)
    pvf = os.path.join(workdir, "samples.pvf")
    subprocess.run(["lintopvf", "-W", "-S", "-I", raw, pvf], check=True)
    subprocess.run(["pvftormd", "V253modem", "8" if compression in _G711 else str(compression),
                    pvf, path], check=True)
    if compression in _G711:
        with open(path, "r+b") as f:
            header = bytearray(f.read(_RMD_HEADER))
            header[20:22] = compression.to_bytes(2, "big")
            f.seek(0)
            f.write(header + bytes(_G711[compression][0](x) for x in samples))
            f.truncate()


def read_rmd(path, workdir):
    """The samples of a vm recording, as 16-bit linear."""
    with open(path, "rb") as f:
        data = f.read()
    compression = int.from_bytes(data[20:22], "big")
    if compression in _G711:
        return [_G711[compression][1](b) for b in data[_RMD_HEADER:]]
    pvf = os.path.join(workdir, "recorded.pvf")
    raw = os.path.join(workdir, "recorded.raw")
    subprocess.run(["rmdtopvf", path, pvf], check=True)
    subprocess.run(["pvftolin", "-W", "-S", "-I", pvf, raw], check=True)
    samples = array.array("h")
    with open(raw, "rb") as f:
        samples.frombytes(f.read())
    return list(samples)


# --- What a recording holds -----------------------------------------------------------------

_ROWS = (697, 770, 852, 941)
_COLUMNS = (1209, 1336, 1477, 1633)
_KEYS = ("123A", "456B", "789C", "*0#D")


def _goertzel(block, frequency):
    coefficient = 2 * math.cos(2 * math.pi * frequency / 8000)
    s1 = s2 = 0.0
    for x in block:
        s1, s2 = x + coefficient * s1 - s2, s1
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2


def touch_tones(samples, block=160):
    """The touch-tone digits in `samples`, each once however long it sounds."""
    digits, previous = "", None
    for start in range(0, len(samples) - block, block):
        chunk = samples[start:start + block]
        energy = sum(x * x for x in chunk)
        key = None
        if energy > block * 200 * 200:
            rows = [_goertzel(chunk, f) for f in _ROWS]
            cols = [_goertzel(chunk, f) for f in _COLUMNS]
            r, c = max(range(4), key=rows.__getitem__), max(range(4), key=cols.__getitem__)
            tone = rows[r] + cols[c]
            # Both tones of one key hold most of the block's energy.
            if tone > 0.5 * energy * block / 2:
                key = _KEYS[r][c]
        if key and key != previous:
            digits += key
        previous = key
    return digits


def envelope(samples, block=160):
    return [math.sqrt(sum(x * x for x in samples[i:i + block]) / block)
            for i in range(0, len(samples) - block + 1, block)]


def best_match(recorded, message):
    """How well the loudness of `message` shows in `recorded` at the best offset (1.0: fully)."""
    r, m = envelope(recorded), envelope(message)
    best = 0.0
    mean_m = sum(m) / len(m)
    dm = [x - mean_m for x in m]
    norm_m = math.sqrt(sum(x * x for x in dm))
    for offset in range(0, max(1, len(r) - len(m) + 1)):
        window = r[offset:offset + len(m)]
        if len(window) < len(m):
            break
        mean_w = sum(window) / len(window)
        dw = [x - mean_w for x in window]
        norm_w = math.sqrt(sum(x * x for x in dw))
        if norm_w and norm_m:
            best = max(best, sum(a * b for a, b in zip(dw, dm)) / (norm_w * norm_m))
    return best


# --- Fax pages ------------------------------------------------------------------------------

def efax(workdir, port_path, *args):
    """Starts efax (Class 1, all its messages) on a port; its output goes to a file of its own."""
    name = "efax-send" if "-t" in args else "efax-receive"
    output = open(os.path.join(workdir, name + ".out"), "w")
    proc = subprocess.Popen(["efax", "-d", port_path, "-o1", "-v", "ewinchrt", *args],
                            cwd=workdir, stdout=output, stderr=subprocess.STDOUT)
    output.close()
    return proc


def wait_process(proc, what, deadline=DEADLINE):
    wait_until(lambda: proc.poll() is not None, what, deadline)
    return proc.returncode


def text_page(text, path, size="215x40mm"):
    """A fax page (full width, 4 cm unless `size` says) with `text` on it, as efax sends it."""
    with open(path + ".txt", "w") as f:
        f.write(text)
    with open(path, "wb") as out:
        subprocess.run(["efix", "-itext", "-otiffg3", "-p", size, path + ".txt"],
                       stdout=out, stderr=subprocess.DEVNULL, check=True)


def page_rows(path):
    """The rows of a fax page's pels, each as bytes."""
    pbm = subprocess.run(["efix", "-opbm", path], capture_output=True, check=True).stdout
    fields = pbm.split(maxsplit=3)
    width, height = int(fields[1]), int(fields[2])
    data = fields[3]
    per_row = (width + 7) // 8
    return [data[i * per_row:(i + 1) * per_row] for i in range(height)]


# efax writes its header line over the top of each page it sends.
EFAX_HEADER_ROWS = 32
