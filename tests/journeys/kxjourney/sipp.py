"""SIP peers of the journeys that send what baresip cannot: sipp from Debian (package
sip-tester), nobody's here, running scenarios the journeys write (`Sipp`), and the call's sound
beside it (`RtpPeer`), on a socket of its own whose port the scenario's SDP names. sipp carries
the SIP; the peer hears the program's G.711 and sends sound or RFC 4733 events at the payload
type the offer gave them."""

import os
import socket
import struct
import subprocess
import threading
import time

from .sip import free_port, read_text, stop
from .tones import RATE
from .wait import wait_until

PACKET_SAMPLES = RATE // 50  # 20 ms
# What the peer counts as the program still sending: its last packet this recently.
HEARING_SECONDS = 0.3


def ulaw_encode(sample):
    """One 16-bit sample as G.711 mu-law."""
    sign = 0x80 if sample < 0 else 0
    magnitude = min(abs(sample), 32635) + 0x84
    exponent = 7
    while exponent > 0 and not magnitude & (0x4000 >> (7 - exponent)):
        exponent -= 1
    mantissa = (magnitude >> (exponent + 3)) & 0x0F
    return ~(sign | exponent << 4 | mantissa) & 0xFF


def ulaw_decode(byte):
    byte = ~byte & 0xFF
    magnitude = ((byte & 0x0F) << 3 | 0x84) << ((byte >> 4) & 0x07)
    return (0x84 - magnitude) if byte & 0x80 else (magnitude - 0x84)


class RtpPeer:
    """The far end's sound: a UDP socket on 127.0.0.1 that keeps what the program sends (PCMU)
    as samples, and sends back, every 20 ms while the program sends to it, the next 20 ms of
    what it was given to play (silence when nothing is left) or the RFC 4733 events of the keys
    it was given to press, at event_pt."""

    def __init__(self, event_pt=101):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.port = self.socket.getsockname()[1]
        self.event_pt = event_pt
        self._lock = threading.Lock()
        self._heard = []
        self._payload_types = set()
        self._program = None  # where the program's RTP comes from
        self._last_heard = 0.0
        self._to_play = []
        self._to_press = []
        self._sequence = 0
        self._timestamp = 0
        self._running = True
        self.socket.settimeout(0.02)
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def play(self, samples):
        with self._lock:
            self._to_play += samples

    def press(self, keys):
        """Sends each key as an event (three packets, then three that end it) once the
        program's sound is flowing; waits until all of them are gone."""
        with self._lock:
            self._to_press += list(keys)
        wait_until(lambda: not self._to_press, timeout=30, what=f"the keys {keys} sent")

    def heard(self):
        with self._lock:
            return list(self._heard)

    def payload_types(self):
        """The payload types of the RTP the program sent."""
        with self._lock:
            return set(self._payload_types)

    def hearing(self):
        return time.monotonic() - self._last_heard < HEARING_SECONDS

    def close(self):
        self._running = False
        self._thread.join()
        self.socket.close()

    def _run(self):
        next_send = time.monotonic()
        while self._running:
            try:
                packet, source = self.socket.recvfrom(2048)
                self._take(packet, source)
            except socket.timeout:
                pass
            now = time.monotonic()
            if now >= next_send:
                next_send = max(next_send + 0.02, now - 0.1)
                if self._program and self.hearing():
                    self._send()

    def _take(self, packet, source):
        if len(packet) < 12 or packet[0] >> 6 != 2:
            return
        payload_type = packet[1] & 0x7F
        with self._lock:
            self._program = source
            self._last_heard = time.monotonic()
            self._payload_types.add(payload_type)
            if payload_type == 0:
                self._heard += [ulaw_decode(b) for b in packet[12:]]

    def _header(self, payload_type, marker=False):
        self._sequence = (self._sequence + 1) & 0xFFFF
        return struct.pack("!BBHII", 0x80, payload_type | (0x80 if marker else 0),
                           self._sequence, self._timestamp, 0x4B584F52)

    def _send(self):
        with self._lock:
            if self._to_press:
                key = self._to_press[0]
                event = "0123456789*#".index(key)
                # Three packets of the key held, then three that end it, one timestamp.
                for count in range(6):
                    end = count >= 3
                    duration = PACKET_SAMPLES * (count + 1 if not end else 4)
                    body = struct.pack("!BBH", event, (0x80 if end else 0) | 10, duration)
                    self.socket.sendto(self._header(self.event_pt, count == 0) + body,
                                       self._program)
                self._to_press.pop(0)
                self._timestamp += PACKET_SAMPLES * 4
                return
            chunk = self._to_play[:PACKET_SAMPLES]
            del self._to_play[:PACKET_SAMPLES]
        chunk += [0] * (PACKET_SAMPLES - len(chunk))
        body = bytes(ulaw_encode(s) for s in chunk)
        self.socket.sendto(self._header(0) + body, self._program)
        self._timestamp += PACKET_SAMPLES


class Sipp:
    """sipp running the scenario (XML text) once, from 127.0.0.1 at a port of its own: as a
    client, to the user at the registrar (its address is sent to); as a server (client=False),
    waiting for a call. keys fill the scenario's [name] fields. Its messages, unexpected ones
    and exit code are kept in folder."""

    def __init__(self, folder, name, scenario, registrar, user=None, keys=None, timeout=120):
        self.folder = folder
        self.port = free_port()
        path = os.path.join(folder, name + ".xml")
        with open(path, "w") as out:
            out.write(scenario)
        self._messages = os.path.join(folder, name + "-messages.log")
        self._errors = os.path.join(folder, name + "-errors.log")
        self._output = os.path.join(folder, name + ".out")
        self._logs = os.path.join(folder, name + "-logs.log")
        arguments = ["sipp", "-sf", path, "-m", "1", "-i", "127.0.0.1", "-p", str(self.port),
                     "-nostdin", "-trace_msg", "-message_file", self._messages, "-trace_err",
                     "-error_file", self._errors, "-trace_logs", "-log_file", self._logs,
                     "-timeout", f"{timeout}s", "-timeout_error"]
        if user:
            arguments += ["-s", user, registrar.address]
        for key, value in (keys or {}).items():
            arguments += ["-key", key, str(value)]
        with open(self._output, "ab") as output:
            self.process = subprocess.Popen(arguments, stdout=output, stderr=subprocess.STDOUT,
                                            stdin=subprocess.DEVNULL, cwd=folder)

    def messages(self):
        return read_text(self._messages)

    def log(self):
        return "".join((read_text(self._output)[-3000:], read_text(self._errors),
                        read_text(self._logs), self.messages()[-6000:]))

    def wait_exit(self, timeout=180):
        """Until sipp has ended its scenario; its exit code (0: the scenario ran as written)."""
        wait_until(lambda: self.process.poll() is not None, timeout=timeout,
                   what="sipp to end its scenario", explain=self.log)
        return self.process.returncode

    def stop(self):
        stop(self.process)
