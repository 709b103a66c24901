"""Calls by telephone as the journeys make them with kexora-line: a caller's voice as a sound
file, the steps of a call written short, the touch tones the caller heard from the program, and
whose voice a recording of the call holds.

A voice is a steady tone at a pitch of its own, named by a letter: the program leaves every key's
tone out of what it records, so a voice is told from another by its pitch, which voice_heard finds
in what kexora-line recorded of a later call."""

import math
import os

from .tones import RATE, read_samples, write_samples


# The pitch of each named voice, away from the touch-tone and 440 Hz bands.
PITCHES = {"C": 523, "D": 659}
FRAME = 160  # 20 ms


def write_voice(path, seconds, name):
    """A voice of the given length at the pitch of its name."""
    pitch = PITCHES[name]
    samples = [int(0.3 * math.sin(2 * math.pi * pitch * n / RATE) * 32767)
               for n in range(int(seconds * RATE))]
    write_samples(path, samples)


def voice_heard(recording, name, seconds=1.0):
    """Whether a recording of what a far end heard (kexora-line --record) holds that many
    seconds of the named voice: 20 ms frames whose sound is nearly all at its pitch."""
    pitch = PITCHES[name]
    samples = read_samples(recording)
    coefficient = 2 * math.cos(2 * math.pi * pitch / RATE)
    frames = 0
    for start in range(0, len(samples) - FRAME + 1, FRAME):
        frame = samples[start:start + FRAME]
        energy = sum(x * x for x in frame)
        if energy < FRAME * 100 * 100:
            continue  # silence
        before, previous = 0.0, 0.0
        for x in frame:
            before, previous = x + coefficient * before - previous, before
        power = before * before + previous * previous - coefficient * before * previous
        if power / (energy * FRAME / 2) > 0.6:
            frames += 1
    return frames * FRAME >= seconds * RATE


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


def call(kexora, *script, number="5550100", name="Journey Caller", record=None):
    """One call of kexora-line to the program with the steps of the script (see steps); with
    record, what the caller heard is recorded into that file."""
    recording = ["--record", record] if record else []
    result = kexora.line("--number", number, "--name", name, *recording, "call",
                         *steps(*script), timeout=300)
    if result.returncode != 0:
        raise AssertionError(f"the call failed: {result.stderr}")
    return result
