"""Calls by telephone as the journeys make them with kexora-line: a caller's voice as a sound
file, the steps of a call written short, and the touch tones the caller heard from the program.

A voice is a steady tone with one touch-tone key sounding in its middle; the program's menus take
no action on the keys A to D, so such a key marks a recording without steering the call, and
kexora-line reports it when the recording is played back to a later caller."""

import math
import os

from .tones import KEYS, RATE, write_samples


def write_voice(path, seconds, marker):
    """A voice of the given length with the marker key sounding for 120 ms in its middle."""
    low, high = KEYS[marker]
    samples = []
    for n in range(int(seconds * RATE)):
        t = n / RATE
        if abs(t - seconds / 2) < 0.06:
            value = 0.25 * (math.sin(2 * math.pi * low * t) + math.sin(2 * math.pi * high * t))
        else:
            value = 0.3 * math.sin(2 * math.pi * 440 * t)
        samples.append(int(value * 32767))
    write_samples(path, samples)


def steps(*script):
    """kexora-line steps from a short script: a number listens that many seconds, a path is
    played, any other text is keyed."""
    out = []
    for step in script:
        if isinstance(step, (int, float)):
            out += ["--listen", str(step)]
        elif os.path.sep in step:
            out += ["--play", step]
        else:
            out += ["--tones", step]
    return out


def heard(call):
    """The touch tones a finished kexora-line call heard from the program."""
    for line in call.stdout.splitlines():
        if line.startswith("digits heard: "):
            return line[len("digits heard: "):]
    return ""


def start_with_code(journey, mode, code, mailboxes=2):
    """A new user's setup in the answer mode ("answering" or "voicemail"), the owner's code set
    as at the computer, and the program started again over what it made: the program, the
    mailbox ids, and the owner's mailbox (the first one besides the system mailbox in voice
    mail, the system mailbox on the answering machine)."""
    first = journey.start_kexora()
    first.setup(mode=mode, mailboxes=mailboxes)
    if first.terminate() != 0:
        raise AssertionError("kexora did not end cleanly after its setup")
    boxes = sorted(m["id"] for m in first.mailboxes())
    owner = next(b for b in boxes if b != 0) if mode == "voicemail" else 0
    first.probe("mailbox-code", owner, code)
    kexora = journey.start_kexora(root=first.root)
    kexora.wait_window(".*Kexora")  # the line takes calls once the panel shows
    return kexora, boxes, owner


def call(kexora, *script, number="5550100", name="Journey Caller"):
    """One call of kexora-line to the program with the steps of the script (see steps)."""
    result = kexora.line("--number", number, "--name", name, "call", *steps(*script),
                         timeout=300)
    if result.returncode != 0:
        raise AssertionError(f"the call failed: {result.stderr}")
    return result
