"""The simulated modems as a modem program sees them, byte for byte: result codes, caller ID
between the first and second ring, the exchange's answers to ATD, DLE shielding and events in
both directions, the duplex modes, the vendor dialect, the handset, and a modem unplugged."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import modemsim  # noqa: E402

DLE, ETX = b"\x10", b"\x03"


def unshield(stream):
    """The samples and the DLE events of a recorded stream."""
    data, events, i = bytearray(), "", 0
    while i < len(stream):
        if stream[i:i + 1] == DLE and i + 1 < len(stream):
            code = stream[i + 1:i + 2]
            if code == DLE:
                data += DLE
            else:
                events += code.decode("latin-1")
            i += 2
        else:
            data += stream[i:i + 1]
            i += 1
    return bytes(data), events


def voice_port(pair, name, *setup):
    port = modemsim.AtPort(pair.port[name])
    port.command("ATE0")
    for line in ("AT+FCLASS=8", *setup):
        port.command(line)
    return port


class ResultCodesTest(unittest.TestCase):
    def test_echo_verbose_numeric_and_quiet(self):
        with modemsim.ModemPair() as pair:
            port = modemsim.AtPort(pair.port["a"])
            self.assertEqual(port.command("AT"), b"AT\r\r\nOK\r\n")
            cases = [("ATE0", b"ATE0\r\r\nOK\r\n"), ("ATI", b"\r\nKexora simulated voice modem\r\n"
                                                      b"\r\nOK\r\n"),
                     ("AT+FOO", b"\r\nERROR\r\n"), ("ATV0", b"0\r"), ("AT+FCLASS?", b"0\r\n0\r"),
                     ("AT+BAR", b"4\r"), ("ATQ1V1", None), ("ATQ0", b"\r\nOK\r\n")]
            for line, answer in cases:
                with self.subTest(line):
                    port.write(line.encode() + b"\r")
                    if answer is None:
                        port.read_available(0.3)
                        self.assertEqual(port.buffer, b"")
                    else:
                        self.assertEqual(port.expect(answer), answer)
            port.close()


class FailingModemTest(unittest.TestCase):
    def test_a_modem_that_stops_answering_or_answers_noise(self):
        with modemsim.ModemPair() as pair:
            port = modemsim.AtPort(pair.port["a"])
            port.command("ATE0")
            pair.command("fault a silent")
            port.write(b"AT\r")
            port.read_available(0.3)
            self.assertEqual(port.buffer, b"")
            pair.command("fault a garbage")
            port.write(b"AT\r")
            modemsim.wait_until(lambda: port.read_available() and len(port.buffer) >= 6,
                                "the noisy answer")
            self.assertNotIn(b"OK", port.buffer)
            pair.command("fault a none")
            port.buffer = b""
            port.command("AT")
            port.close()

    def test_a_fax_modem_without_voice(self):
        with modemsim.ModemPair("--dialect-a", "data") as pair:
            port = modemsim.AtPort(pair.port["a"])
            port.command("ATE0")
            self.assertEqual(port.command("AT+FCLASS=?"), b"\r\n0,1\r\n\r\nOK\r\n")
            for line in ("AT+FCLASS=8", "AT+VSM=?", "AT+VLS=1"):
                with self.subTest(line):
                    port.command(line, b"\r\nERROR\r\n")
            port.close()


class CallerIdTest(unittest.TestCase):
    CASES = [
        ("caller", b"NMBR = 201\r\nNAME = LINE A\r\n"),
        ("5551234 Ann Smith", b"NMBR = 5551234\r\nNAME = Ann Smith\r\n"),
        ("private", b"NMBR = P\r\n"),
        ("unavailable", b"NMBR = O\r\n"),
    ]

    def check_calls(self, pair, enable, cases):
        caller = voice_port(pair, "a")
        called = voice_port(pair, "b", enable)
        for setting, expected in cases:
            with self.subTest(setting):
                pair.command("callerid b " + setting)
                caller.write(b"ATD202\r")
                first = called.expect(b"RING\r\n")
                between = called.expect(b"RING\r\n")
                self.assertNotIn(b"NMBR", first)
                self.assertRegex(between, rb"DATE = \d{4}\r\nTIME = \d{4}\r\n")
                self.assertIn(b"\r\n" + expected, between)
                if b"NAME" not in expected:
                    self.assertNotIn(b"NAME", between)
                caller.write(b"\r")  # a character ends the dialling
                caller.expect(b"NO CARRIER\r\n")
                pair.wait_line("b", "idle")
        caller.close()
        called.close()

    def test_caller_id_comes_between_the_first_and_second_ring(self):
        with modemsim.ModemPair("--ring-cycle-ms", "1200") as pair:
            self.check_calls(pair, "AT+VCID=1", self.CASES)

    def test_vendor_dialect_takes_its_own_caller_id_command(self):
        with modemsim.ModemPair("--ring-cycle-ms", "1200", "--dialect-b", "conexant") as pair:
            port = modemsim.AtPort(pair.port["b"])
            port.command("ATE0")
            port.command("AT+FCLASS=8")
            port.command("AT+VCID=1", b"ERROR\r\n")
            self.assertIn(b'128,"8-BIT LINEAR",(8000)', port.command("AT+VSM=?"))
            port.close()
            self.check_calls(pair, "AT#CID=1", self.CASES[:1])


class DialTest(unittest.TestCase):
    def test_the_exchange_decides_what_a_dial_gives(self):
        # (what the test sets, number dialled, result)
        cases = [
            ("busy b on", "202", b"BUSY"),
            ("dialtone a off", "202", b"NO DIALTONE"),
            (None, "999", b"NO CARRIER"),
            (None, "202", b"NO ANSWER"),
        ]
        with modemsim.ModemPair("--ring-cycle-ms", "1200", "--no-answer-ms", "1500") as pair:
            caller = voice_port(pair, "a")
            for setup, number, result in cases:
                with self.subTest(result=result):
                    if setup:
                        pair.command(setup)
                    caller.command("ATD" + number, result + b"\r\n")
                    self.assertEqual(pair.status("a")["hook"], "on")
                    if setup:
                        pair.command(setup.replace(" on", " off") if "busy" in setup
                                     else setup.replace(" off", " on"))
                    pair.wait_line("b", "idle")
            caller.close()

    def test_semicolon_returns_once_dialled(self):
        with modemsim.ModemPair() as pair:
            caller = voice_port(pair, "a")
            caller.command("ATD202;")
            self.assertEqual(pair.status("b")["line"], "ringing")
            caller.command("ATH")
            caller.close()


class VoiceStreamTest(unittest.TestCase):
    def test_shielded_samples_and_events_cross_the_line(self):
        for duplex in ("full", "half"):
            with self.subTest(duplex), modemsim.ModemPair("--duplex", duplex) as pair:
                caller = voice_port(pair, "a", "AT+VSM=1,8000")
                called = voice_port(pair, "b", "AT+VSM=1,8000", "AT+VSD=128,0")
                caller.write(b"ATD202\r")
                called.expect(b"RING\r\n")
                called.command("AT+VLS=1")
                caller.expect(b"VCON\r\n")
                called.command("AT+VRX", b"CONNECT\r\n")
                # 0x10 as a sample, shielded by the player and by the recorder.
                caller.command("AT+VTX", b"CONNECT\r\n")
                caller.write((DLE + DLE) * 1600 + DLE + ETX)
                caller.expect(b"OK\r\n")
                caller.command("AT+VTS=4,#")
                caller.command("ATH")
                stream = called.expect(DLE + b"b")
                called.write(DLE + b"!")
                called.expect(DLE + ETX + b"\r\nOK\r\n")
                samples, events = unshield(stream)
                self.assertGreaterEqual(samples.count(0x10), 1500)
                self.assertIn("4#", events)
                self.assertTrue(events.endswith("b"), events)
                called.command("AT+VTR", b"CONNECT\r\n" if duplex == "full" else b"ERROR\r\n")
                if duplex == "full":
                    called.write(DLE + b"!")
                    called.expect(DLE + ETX + b"\r\nOK\r\n")
                caller.close()
                called.close()


class PortTest(unittest.TestCase):
    def test_handset_is_reported_and_takes_the_line(self):
        with modemsim.ModemPair() as pair:
            port = voice_port(pair, "b")
            pair.command("handset b up")
            port.expect(DLE + b"H")
            self.assertEqual(pair.status("b")["line"], "dialtone")
            pair.command("handset b down")
            port.expect(DLE + b"h")
            self.assertEqual(pair.status("b")["line"], "idle")
            port.close()

    def test_unplugged_modem_vanishes_drops_its_call_and_comes_back(self):
        with modemsim.ModemPair() as pair:
            caller = voice_port(pair, "a")
            called = voice_port(pair, "b", "AT+VSD=128,0")
            caller.write(b"ATD202\r")
            called.expect(b"RING\r\n")
            called.command("AT+VLS=1")
            caller.expect(b"VCON\r\n")
            called.command("AT+VRX", b"CONNECT\r\n")
            pair.command("unplug a")
            self.assertFalse(os.path.exists(pair.port["a"]))
            self.assertFalse(caller.read_available(0.2))
            called.expect(DLE + b"b")
            pair.command("plug a")
            again = modemsim.AtPort(pair.port["a"])
            self.assertEqual(again.command("AT+FCLASS?"), b"AT+FCLASS?\r\r\n0\r\n\r\nOK\r\n")
            again.close()
            caller.close()
            called.close()


if __name__ == "__main__":
    unittest.main()
