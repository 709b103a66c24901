"""Touch tones in sound: written into sound files, and found again in what a far end heard.

The call-handling tests replace every voice prompt and shipped greeting by a short run of touch
tones that names it ("A" and the prompt's number, "D" and a greeting's place in the prompt list):
`write_prompts(folder)` makes such a prompt folder for the program (KEXORA_PROMPT_DIR), and
`heard(samples)` reads the names back from a recording, in order, as tokens ("A10", "D1", "#")."""

import math
import os
import struct
import wave

RATE = 8000
LOW = (697, 770, 852, 941)
HIGH = (1209, 1336, 1477, 1633)
PAD = ("123A", "456B", "789C", "*0#D")
KEYS = {key: (LOW[row], HIGH[column]) for row, keys in enumerate(PAD)
        for column, key in enumerate(keys)}
PROMPT_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                           "resources", "prompts", "prompts.tsv")


def write_samples(path, samples):
    """16-bit mono PCM at 8 kHz (the line's own rate, which baresip plays as it is)."""
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack(f"<{len(samples)}h", *samples))
    return path


def read_samples(path):
    """The 16-bit samples of a WAV file, also of one still being written (whose header does not
    yet tell its length): all that follows the start of its data."""
    with open(path, "rb") as sound:
        data = sound.read()
    start = data.find(b"data", 12)
    if start < 0:
        return []
    data = data[start + 8:]
    return list(struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2]))


def silence(seconds):
    return [0] * int(RATE * seconds)


def keyed(keys, on_ms=80, off_ms=80):
    """The touch tones of the keys, each on_ms long with off_ms of silence after it."""
    samples = []
    for key in keys:
        low, high = KEYS[key]
        for n in range(RATE * on_ms // 1000):
            t = n / RATE
            value = 0.25 * (math.sin(2 * math.pi * low * t) + math.sin(2 * math.pi * high * t))
            samples.append(int(value * 32767))
        samples += [0] * (RATE * off_ms // 1000)
    return samples


def write_prompts(folder, greeting_seconds=0, lead_seconds=0):
    """Every voice prompt and shipped greeting of the prompt list as the tones that name it; a
    greeting goes on in silence for greeting_seconds, as a spoken one would. Each starts after
    lead_seconds of silence, for a far end that starts to listen a moment late."""
    os.makedirs(folder, exist_ok=True)
    named = 0
    with open(PROMPT_LIST, encoding="utf-8") as prompts:
        for line in prompts:
            if not line.strip() or line.startswith("#"):
                continue
            name = line.split("\t", 1)[0]
            if name.isdigit():
                path, keys = f"{int(name):04d}.wav", f"A{int(name)}"
            else:
                named += 1
                path, keys = name, f"D{named}"
            after = greeting_seconds if keys.startswith("D") else 0
            write_samples(os.path.join(folder, path),
                          silence(0.05 + lead_seconds) + keyed(keys) + silence(0.05 + after))
    return folder


def _power(window, hz):
    """The window's power at one frequency (Goertzel)."""
    coefficient = 2 * math.cos(2 * math.pi * hz / RATE)
    previous = before = 0.0
    for value in window:
        previous, before = value + coefficient * previous - before, previous
    return previous * previous + before * before - coefficient * previous * before


def _key(window):
    """The key sounding through the whole window, or None."""
    energy = sum(v * v for v in window)
    if energy < len(window) * 300 ** 2:
        return None
    lows = sorted(((_power(window, hz), row) for row, hz in enumerate(LOW)), reverse=True)
    highs = sorted(((_power(window, hz), column) for column, hz in enumerate(HIGH)),
                   reverse=True)
    # Both tones well above their neighbours, and together most of what sounds.
    if lows[0][0] < 8 * lows[1][0] or highs[0][0] < 8 * highs[1][0]:
        return None
    if lows[0][0] + highs[0][0] < 0.25 * len(window) * energy:
        return None
    return PAD[lows[0][1]][highs[0][1]]


def keys_in(samples, size=205, step=80):
    """The keys that sounded in the samples, in order; a key counts once it held for three
    looks, and again only after a pause."""
    keys = ""
    current, held, quiet = None, 0, 0
    for start in range(0, len(samples) - size, step):
        key = _key(samples[start:start + size])
        if key is None:
            quiet += 1
            if quiet >= 2:
                current, held = None, 0
            continue
        quiet = 0
        if key != current:
            current, held = key, 0
        held += 1
        if held == 3:
            keys += key
    return keys


def tokens(keys):
    """Keys read as the names of prompts: a letter and the digits after it ("A10"), or a key
    that came alone."""
    out = []
    for key in keys:
        if key.isdigit() and out and out[-1][0].isalpha():
            out[-1] += key
        else:
            out.append(key)
    return out


def heard(samples):
    """The prompts (and stray keys) that sounded in the samples, in order."""
    return tokens(keys_in(samples))
