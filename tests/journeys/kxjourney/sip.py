"""The SIP line's peers for the journeys, both from Debian and written by nobody here: kamailio as
the registrar on 127.0.0.1 (tests/platform/line/sip/kamailio.cfg: the accounts "kexora", "second"
and "caller" with their passwords and telephone numbers (NUMBERS), registrations in memory) and
baresip as the far end, the account "caller" ("Test Caller"), with its configuration written from
tests/platform/line/sip/baresip/, a sound file it plays into the call, a recording of what it
hears and a console for the keys and commands its user would type.

`SipJourney` is the base of a journey over the SIP line: each test gets a registrar of its own
(`self.registrar`), `self.sip_kexora()` sets up an answering machine whose line is its SIP
account, registered (another account with `account`, `user` and `password`), and
`self.start_caller(...)` starts baresip."""

import math
import os
import random
import re
import socket
import subprocess
import sys
import tempfile
import threading

from . import tones
from .journey import Journey
from .tones import RATE, silence, write_samples
from .wait import wait_until

SIP_TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform",
                         "line", "sip")
# The program's account as the journeys name it, and its user at the registrar.
ACCOUNT = "SIP kexora"
USER = "kexora"
PASSWORD = "kexora-secret"
# baresip's account at the registrar.
CALLER_USER = "caller"
CALLER_NAME = "Test Caller"
# The accounts' telephone numbers at the registrar, which a telephone's keys can dial.
NUMBERS = {USER: "5550188", "second": "5550199", CALLER_USER: "5550100"}
CALLER_NUMBER = NUMBERS[CALLER_USER]
# What baresip's console takes for a key let go.
KEY_RELEASED = b"\x04"


def free_port():
    """A port on 127.0.0.1 that nobody uses now, for UDP and TCP alike (baresip and kamailio
    listen on both), whose next port is free for TCP too (baresip's TLS listens there). It is
    drawn from below the media ports (the SIP line's RTP starts at 16384) and below the system's
    ephemeral range, so that no connection another process opens meanwhile is given it."""
    while True:
        port = random.randrange(10000, 16383)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp, \
                socket.socket(socket.AF_INET, socket.SOCK_STREAM) as tcp, \
                socket.socket(socket.AF_INET, socket.SOCK_STREAM) as tls:
            try:
                udp.bind(("127.0.0.1", port))
                tcp.bind(("127.0.0.1", port))
                tls.bind(("127.0.0.1", port + 1))
            except OSError:
                continue
            return port


def voice(seconds):
    """A caller "speaking": a tone that rises and falls, as a voice does."""
    out = []
    for i in range(int(RATE * seconds)):
        pitch = 300 + 200 * math.sin(2 * math.pi * i / (RATE * 0.7))
        out.append(int(7000 * math.sin(2 * math.pi * pitch * i / RATE)))
    return out


def write_caller_sound(path, greeting_seconds=9, speech_seconds=4):
    """Silence while the greeting and the beep play, then the caller speaks; baresip hangs up
    shortly after the file's end."""
    return write_samples(path, silence(greeting_seconds) + voice(speech_seconds) + silence(2))


def fill(template, target, values):
    """Writes baresip's file template with its @...@ fields filled in."""
    with open(os.path.join(SIP_TESTS, "baresip", template)) as source:
        text = source.read()
    for key, value in values.items():
        text = text.replace(key, value)
    with open(target, "w") as out:
        out.write(text)


def stop(process):
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def read_text(path):
    try:
        with open(path, errors="replace") as log:
            return log.read()
    except FileNotFoundError:
        return ""


class Gateway:
    """rtpengine on 127.0.0.1 in userspace, the registrar's media relay and T.38 gateway, with
    its control port and a range of media ports of its own, logging into folder. The package's
    configuration file is not read: its fixed command and web ports would meet another test's."""

    def __init__(self, folder):
        self.control = free_port()
        self._log_path = os.path.join(folder, "rtpengine.log")
        with open(self._log_path, "ab") as log:
            self.process = subprocess.Popen(
                ["rtpengine", "--config-file=none", "--table=-1", "--interface=127.0.0.1",
                 f"--listen-ng=127.0.0.1:{self.control}", "--port-min=34000",
                 "--port-max=34999", "--foreground", "--log-stderr", "--log-level=5"],
                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        wait_until(self._answers, timeout=20, what="rtpengine to answer", explain=self.log)

    def _answers(self):
        if self.process.poll() is not None:
            raise AssertionError(f"rtpengine ended at start:\n{self.log()}")
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            probe.settimeout(0.2)
            probe.sendto(b"kx d7:command4:pinge", ("127.0.0.1", self.control))
            try:
                return b"pong" in probe.recv(200)
            except OSError:
                return False

    def log(self):
        return read_text(self._log_path)

    def stop(self):
        stop(self.process)


class Registrar:
    """kamailio on 127.0.0.1 at a port of its own, logging into folder; with a gateway, every
    call's media goes through it (tests/platform/line/sip/kamailio.cfg: the account "second"
    gets its calls as T.38, the others as audio); defines turns on parts of its configuration
    ("WITH_PIKE")."""

    def __init__(self, folder, gateway=None, defines=()):
        self.folder = folder
        self.defines = defines
        self.port = free_port()
        self.address = f"127.0.0.1:{self.port}"
        self._log_path = os.path.join(folder, "kamailio.log")
        self.gateway = gateway
        self._start()

    def _start(self):
        arguments = []
        for define in self.defines:
            arguments += ["-A", define]
        if self.gateway:
            arguments += ["-A", "WITH_RTPENGINE",
                          "-A", f'RTPENGINE_SOCK="udp:127.0.0.1:{self.gateway.control}"']
        with open(self._log_path, "ab") as log:
            # -DD: stays a child of the journey, which stops it; -E: logs to its output.
            self.process = subprocess.Popen(
                ["kamailio", "-f", os.path.join(SIP_TESTS, "kamailio.cfg"), "-DD", "-E",
                 *arguments, "-l", "udp:" + self.address, "-l", "tcp:" + self.address,
                 "-P", os.path.join(self.folder, "kamailio.pid"), "-Y", self.folder,
                 "-w", self.folder, "-m", "32", "-M", "8"],
                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        # It listens once it has read its configuration.
        wait_until(self._listens, timeout=20, what="kamailio to listen", explain=self.log)

    def restart(self):
        """Stops it and starts it again at the same address: its registrations are lost, as a
        provider's registrar loses them when it restarts."""
        stop(self.process)
        self._start()

    def _listens(self):
        if self.process.poll() is not None:
            raise AssertionError(f"kamailio ended at start:\n{self.log()}")
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            probe.settimeout(0.2)
            return probe.connect_ex(("127.0.0.1", self.port)) == 0

    def log(self):
        return read_text(self._log_path)

    def stop(self):
        stop(self.process)


class LossyRelay:
    """A lossy stretch of network in front of the registrar (tests/platform/line/sip/
    lossy_relay.py): a caller started through it (`start_caller(..., through=relay)`) registers
    and dials at its address, and that share of the RTP it sends into its calls is lost on the
    way, as the seeded dice draw; what it hears passes whole."""

    def __init__(self, registrar, loss_percent):
        self.process = subprocess.Popen(
            [sys.executable, "-u", os.path.join(SIP_TESTS, "lossy_relay.py"), registrar.address,
             "--loss", str(loss_percent)],
            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        first = self.process.stdout.readline().split()
        if first[:1] != ["sip"]:
            raise AssertionError(f"the lossy relay did not start: {first}")
        self.address = first[1]
        self._lost = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            if line.startswith("lost "):
                self._lost = int(line.split()[1])

    def lost(self):
        """The RTP datagrams dropped so far."""
        return self._lost

    def stop(self):
        stop(self.process)


def recorded(recordings):
    """What a baresip recording into the folder (its sndfile module) has heard in its calls so
    far: its recordings of the decoded streams, written as the call goes on, as samples."""
    samples = []
    for name in sorted(os.listdir(recordings)):
        if "dec" in name:
            samples += tones.read_samples(os.path.join(recordings, name))
    return samples


class Caller:
    """baresip as the account "caller", in a folder of its own: it plays sound into every call,
    records what it hears under recordings, runs the given commands at its start (say
    "/dial sip:kexora@..."), and takes commands and key presses on its console (command,
    press); answer_mode "auto" answers the calls it gets. account_params add to its account
    (";ptime=30"), config lines to its configuration ("module vp8.so")."""

    def __init__(self, folder, registrar, sound, answer_mode="manual", commands=(),
                 account_params="", config=()):
        self.folder = folder
        self.recordings = os.path.join(folder, "recordings")
        os.makedirs(self.recordings)
        self.console_port = free_port()
        fill("config", os.path.join(folder, "config"),
             {"@SIP_PORT@": str(free_port()), "@CONSOLE_PORT@": str(self.console_port),
              "@SOURCE@": sound, "@RECORDINGS@": self.recordings, "@CAFILE@": ""})
        with open(os.path.join(folder, "config"), "a") as more:
            more.writelines(line + "\n" for line in config)
        fill("accounts", os.path.join(folder, "accounts"),
             {"@REGISTRAR@": registrar.address, "@ANSWERMODE@": answer_mode,
              "@MEDIAENC@": account_params})
        self._log_path = os.path.join(folder, "baresip.log")
        arguments = []
        for command in commands:
            arguments += ["-e", command]
        with open(self._log_path, "ab") as log:
            # Line-buffered, so its log shows each event as it happens.
            self.process = subprocess.Popen(
                ["stdbuf", "-oL", "baresip", "-f", folder, *arguments],
                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def log(self):
        return read_text(self._log_path)

    def wait_registered(self):
        """Until the registrar has taken baresip's registration ("caller@...: {0/UDP/v4} 200 OK")."""
        wait_until(lambda: re.search(rf"^{CALLER_USER}@\S+: {{.*}} 200 OK", self.log(), re.M),
                   timeout=30, what="baresip to register", explain=self.log)

    def command(self, text):
        """A command to baresip's console, as its user types it ("/accept", "/hangup")."""
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as console:
            console.sendto(text.encode() + b"\n", ("127.0.0.1", self.console_port))

    def press(self, keys):
        """Presses the keys during the call as its user would: each one an RFC 4733 event that
        lasts until the key is let go. Waits until baresip has sent them all."""
        sent = self.log().count("send DTMF digit")
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as console:
            for key in keys:
                console.sendto(key.encode(), ("127.0.0.1", self.console_port))
                sent += 1
                wait_until(lambda: self.log().count("send DTMF digit") >= sent,
                           what=f"baresip to send the key {key}", explain=self.log)
                console.sendto(KEY_RELEASED, ("127.0.0.1", self.console_port))

    def established(self):
        return "Call established" in self.log()

    def finished(self):
        """Whether its call has ended: baresip hung up ("... terminated"), the far end did
        ("session closed: ..." on its BYE), or baresip itself ended."""
        log = self.log()
        return self.process.poll() is not None or "terminated" in log or "session closed" in log

    def hung_up_by_far_end(self):
        """Whether the far end ended the call with its BYE (baresip says "Connection reset by
        peer" for it)."""
        return "session closed: Connection reset by peer" in self.log()

    def wait_finished(self, timeout=240):
        wait_until(self.finished, timeout=timeout, what="the caller to finish and hang up",
                   explain=self.log)

    def heard(self):
        """What baresip has heard in its calls so far, as samples."""
        return recorded(self.recordings)

    def prompts_heard(self):
        """The prompts heard so far, named by their touch tones (see tones.write_prompts)."""
        return tones.heard(self.heard())

    def wait_heard(self, prompt, timeout=60):
        """Waits until the caller has heard the prompt ("A21", "D1")."""
        wait_until(lambda: prompt in self.prompts_heard(), timeout=timeout,
                   what=f"the caller to hear {prompt}",
                   explain=lambda: f"it heard {self.prompts_heard()}; {self.log()[-2000:]}")

    def loudest_heard(self):
        """The loudness of the loudest second of what baresip heard."""
        samples = self.heard()
        loudest = 0
        for start in range(0, max(len(samples) - RATE, 0), RATE // 4):
            window = samples[start:start + RATE]
            loudest = max(loudest, sum(abs(v) for v in window) / len(window))
        return loudest

    def stop(self):
        stop(self.process)


def secret_path(kexora, account=ACCOUNT):
    """The private file that holds the account's password."""
    return os.path.join(kexora.env["KEXORA_CONFIG_DIR"], "sip-secrets",
                        account.replace(" ", "_") + ".secret")


def configure_account(kexora, registrar, account=ACCOUNT, user=USER, password=PASSWORD,
                      display="Kexora Journey"):
    """Makes the SIP account the stopped program's line, as its dialog stores it: its settings
    in the user hive, its password in the private file beside it."""
    key = "SIP Accounts\\" + account
    for name, value in (("Registrar", registrar.address), ("User", user),
                        ("DisplayName", display), ("Transport", "udp"),
                        ("LocalAddress", "127.0.0.1")):
        kexora.probe("user-string", key, name, value)
    path = secret_path(kexora, account)
    os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
    with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as out:
        out.write(password)
    kexora.probe("config-string", "TapiLineName", account)


def wait_registered(kexora, registrar, account=ACCOUNT, since=0):
    """Until the program's log says the account registered (after the first since characters);
    the registration's progress is no error, so the error log never says it."""
    wait_until(lambda: f"{account}: registered" in kexora.log()[since:], timeout=60,
               what=f"the account '{account}' to register",
               explain=lambda: kexora.log()[since:] + registrar.log())


class SipJourney(Journey):
    """A journey over the SIP line: a registrar for each test (with the parts of its
    configuration that registrar_defines turns on), and its callers."""

    registrar_defines = ()

    def setUp(self):
        super().setUp()
        self.scratch = tempfile.mkdtemp(prefix="sip-", dir=self.workdir)
        self.registrar = Registrar(self.scratch, defines=self.registrar_defines)
        self.addCleanup(self.registrar.stop)
        self._callers = 0

    def sip_kexora(self, mode="answering", mailboxes=2, before_start=None, account=ACCOUNT,
                   user=USER, password=PASSWORD, code=None, rings=None, env=None):
        """A new user's setup in that answer mode, its line the SIP account (the registrar's
        user of that password), started again over what it made and registered. It answers at
        the given ring (None: as set up), the system mailbox's code is set when one is given,
        env adds to both starts' environment, and before_start(kexora) may set more while it is
        stopped."""
        first = self.start_kexora(env=env)
        first.setup(mode=mode, mailboxes=mailboxes)
        self.assertEqual(first.terminate(), 0)
        configure_account(first, self.registrar, account, user, password)
        if rings is not None:
            for setting in ("AnswerRings", "TollSaverRings"):
                first.probe("config-line-int", "1", setting, str(rings))
        if code:
            first.probe("mailbox-code", "0", code)
        if before_start:
            before_start(first)
        kexora = self.start_kexora(root=first.root, env=env)
        wait_registered(kexora, self.registrar, account)
        return kexora

    def tone_prompts(self):
        """The environment that gives the program the prompts named by touch tones (see
        tones.write_prompts), its greeting long enough for a caller to key over it."""
        folder = tones.write_prompts(os.path.join(self.workdir, "prompts"), greeting_seconds=4)
        return {"KEXORA_PROMPT_DIR": folder}

    def start_caller(self, sound, answer_mode="manual", dial=USER, through=None,
                     account_params="", config=()):
        """baresip playing sound; it calls the user dial through the registrar (None: it calls
        nobody and waits), or through a LossyRelay in front of it; account_params and config
        as Caller takes them."""
        self._callers += 1
        folder = os.path.join(self.scratch, f"baresip{self._callers}")
        os.makedirs(folder)
        registrar = through or self.registrar
        commands = [f"/dial sip:{dial}@{registrar.address}"] if dial else []
        caller = Caller(folder, registrar, sound, answer_mode, commands, account_params, config)
        self.addCleanup(caller.stop)
        return caller
