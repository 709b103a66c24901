"""A real telephone line: the program's SIP account registers with a registrar (kamailio) and a
SIP client nobody here wrote (baresip) calls it; the answering machine takes the caller's message,
which lands in the Inbox with the caller's name and number from the INVITE."""

import math
import os
import socket
import struct
import subprocess
import tempfile
import wave

import kxjourney
from kxjourney import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SIP_TESTS = os.path.join(HERE, "..", "platform", "line", "sip")
INBOX = 1
ACCOUNT = "SIP kexora"
OPTIONS = "Options"
DIALOG = "SIP Account"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write_caller_sound(path, greeting_seconds=9, speech_seconds=4):
    """Silence while the greeting and the beep play, then the caller "speaks" (tones that rise and fall, as a
    voice does, in 16-bit PCM that baresip plays as it is); baresip hangs up at its end."""
    rate = 8000
    samples = [0] * (rate * greeting_seconds)
    for i in range(rate * speech_seconds):
        pitch = 300 + 200 * math.sin(2 * math.pi * i / (rate * 0.7))
        samples.append(int(7000 * math.sin(2 * math.pi * pitch * i / rate)))
    samples += [0] * (rate * 2)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(struct.pack(f"<{len(samples)}h", *samples))


def fill(template, target, values):
    with open(os.path.join(SIP_TESTS, "baresip", template)) as source:
        text = source.read()
    for key, value in values.items():
        text = text.replace(key, value)
    with open(target, "w") as out:
        out.write(text)


class SipLine(kxjourney.Journey):
    def setUp(self):
        super().setUp()
        self.scratch = tempfile.TemporaryDirectory(prefix="kx-sip-journey-")
        self.port = free_port()
        listen = f"127.0.0.1:{self.port}"
        self.addCleanup(self.scratch.cleanup)
        self.registrar_log = open(os.path.join(self.scratch.name, "kamailio.log"), "wb")
        self.addCleanup(self.registrar_log.close)
        self.registrar = subprocess.Popen(
            ["kamailio", "-f", os.path.join(SIP_TESTS, "kamailio.cfg"), "-DD", "-E",
             "-l", "udp:" + listen, "-l", "tcp:" + listen,
             "-P", os.path.join(self.scratch.name, "kamailio.pid"), "-Y", self.scratch.name,
             "-w", self.scratch.name, "-m", "32", "-M", "8"],
            stdout=self.registrar_log, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop, self.registrar)

    def stop(self, process):
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

    def configure_account(self, kexora):
        key = "SIP Accounts\\" + ACCOUNT
        for name, value in (("Registrar", f"127.0.0.1:{self.port}"), ("User", "kexora"),
                            ("DisplayName", "Kexora Journey"), ("Transport", "udp"),
                            ("LocalAddress", "127.0.0.1")):
            kexora.probe("user-string", key, name, value)
        secrets = os.path.join(kexora.env["KEXORA_CONFIG_DIR"], "sip-secrets")
        os.makedirs(secrets, mode=0o700, exist_ok=True)
        path = os.path.join(secrets, ACCOUNT.replace(" ", "_") + ".secret")
        with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as out:
            out.write("kexora-secret")
        kexora.probe("config-string", "TapiLineName", ACCOUNT)

    def start_caller(self):
        home = os.path.join(self.scratch.name, "baresip")
        recordings = os.path.join(home, "recordings")
        os.makedirs(recordings)
        sound = os.path.join(self.scratch.name, "caller.wav")
        write_caller_sound(sound)
        fill("config", os.path.join(home, "config"),
             {"@SIP_PORT@": str(free_port()), "@SOURCE@": sound, "@RECORDINGS@": recordings})
        fill("accounts", os.path.join(home, "accounts"),
             {"@REGISTRAR@": f"127.0.0.1:{self.port}", "@ANSWERMODE@": "manual"})
        log = open(os.path.join(self.scratch.name, "baresip.log"), "wb")
        self.addCleanup(log.close)
        caller = subprocess.Popen(
            ["stdbuf", "-oL", "baresip", "-f", home,
             "-e", f"/dial sip:kexora@127.0.0.1:{self.port}"],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.addCleanup(self.stop, caller)
        self.recordings = recordings
        return caller

    def loudest_heard(self):
        """The loudest second of what baresip heard (its recording of the decoded stream)."""
        loudest = 0
        for name in os.listdir(self.recordings):
            if "dec" not in name:
                continue
            with wave.open(os.path.join(self.recordings, name), "rb") as heard:
                data = heard.readframes(heard.getnframes())
            samples = struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2])
            for start in range(0, max(len(samples) - 8000, 0), 2000):
                window = samples[start:start + 8000]
                loudest = max(loudest, sum(abs(v) for v in window) / len(window))
        return loudest

    def read(self, name):
        with open(os.path.join(self.scratch.name, name), errors="replace") as log:
            return log.read()

    def test_a_sip_caller_leaves_a_message_in_the_inbox(self):
        first = self.start_kexora()
        first.setup(mode="answering")
        self.assertEqual(first.terminate(), 0)

        self.configure_account(first)
        kexora = self.start_kexora(root=first.root)
        kxjourney.wait_until(lambda: "SIP kexora: registered" in kexora.error_log(),
                             timeout=60, what="the program's account to register",
                             explain=lambda: self.read("kamailio.log"))

        caller = self.start_caller()
        kxjourney.wait_until(lambda: caller.poll() is not None or
                             "terminated" in self.read("baresip.log"),
                             timeout=240, what="the caller to finish and hang up",
                             explain=lambda: self.read("baresip.log"))
        kxjourney.wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1,
                             timeout=120, what="the caller's message in the Inbox",
                             explain=lambda: self.read("baresip.log"))
        # The caller heard the greeting (and the beep) before it spoke.
        self.assertGreater(self.loudest_heard(), 300)
        message = kexora.folder(0, INBOX)[0]
        self.assertIn("Test Caller", message["originator"] + message["description"]
                      + message["subject"])
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def type_into(self, kexora, label, value):
        """Clicks the field of that label, types the value, and waits until the field has it."""
        field = kexora.click(label, "text", window=DIALOG)
        kexora.desktop.type_text(value)
        wait_until(lambda: field.text() == value, what=f"'{label}' typed")
        return field

    def test_an_account_set_up_in_its_dialog_takes_a_call(self):
        """The user makes the account in the Options' line page by mouse and keyboard; the line
        registers with it, the dialog shows so, and a caller through the registrar is answered."""
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window(OPTIONS)
        number = kexora.click("Your number:", "text", window=OPTIONS)
        kexora.desktop.type_text("5550199")
        wait_until(lambda: number.text() == "5550199", what="the own number typed")

        kexora.click("New SIP Account...", "push button", window=OPTIONS)
        dialog = kexora.wait_window(DIALOG)
        kexora.control("Not set up yet", "label", window=DIALOG)
        self.type_into(kexora, "Name:", ACCOUNT)
        self.type_into(kexora, "Server:", f"127.0.0.1:{self.port}")
        self.type_into(kexora, "User name:", "kexora")
        # The password's field tells nobody what it holds, not even a screen reader; the keys
        # reach it before the next click, as X delivers them in order.
        password = kexora.click("Password:", "password text", window=DIALOG)
        kexora.desktop.type_text("kexora-secret")
        self.assertNotIn("kexora-secret", password.text())
        # The display name by its mnemonic, as a keyboard user reaches it.
        kexora.desktop.key("alt+d")
        display = kexora.control("Display name:", "text", window=DIALOG)
        wait_until(lambda: display.focused, what="Alt+D to reach the display name")
        kexora.desktop.type_text("Kexora Journey")
        wait_until(lambda: display.text() == "Kexora Journey", what="the display name typed")
        self.shot("account-new", dialog)
        kexora.desktop.key("Return")
        kexora.wait_no_window(DIALOG)
        # The new account is the line the page now shows; OK makes it the product line.
        kexora.click("OK", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)
        wait_until(lambda: f"{ACCOUNT}: registered" in kexora.error_log(), timeout=60,
                   what="the new account to register", explain=lambda: self.read("kamailio.log"))

        # The password is in the account's private file alone, never in the log.
        secret = os.path.join(kexora.env["KEXORA_CONFIG_DIR"], "sip-secrets",
                              ACCOUNT.replace(" ", "_") + ".secret")
        self.assertEqual(os.stat(secret).st_mode & 0o777, 0o600)
        with open(secret) as stored:
            self.assertEqual(stored.read(), "kexora-secret")
        self.assertNotIn("kexora-secret", kexora.error_log())

        # Configure shows the account as stored, and its registration.
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window(OPTIONS)
        kexora.click("Configure...", "push button", window=OPTIONS)
        dialog = kexora.wait_window(DIALOG)
        kexora.control("Registered", "label", window=DIALOG)
        self.assertEqual(kexora.control("Server:", "text", window=DIALOG).text(),
                         f"127.0.0.1:{self.port}")
        self.shot("account-registered", dialog)
        kexora.desktop.key("Escape")
        kexora.wait_no_window(DIALOG)
        kexora.click("Cancel", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)

        caller = self.start_caller()
        wait_until(lambda: caller.poll() is not None or "terminated" in self.read("baresip.log"),
                   timeout=240, what="the caller to finish and hang up",
                   explain=lambda: self.read("baresip.log"))
        wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1, timeout=120,
                   what="the caller's message in the Inbox",
                   explain=lambda: self.read("baresip.log"))
        self.assertGreater(self.loudest_heard(), 300)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
