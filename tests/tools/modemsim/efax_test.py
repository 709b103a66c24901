"""efax sends a one-page fax through one simulated modem to efax receiving on the other: Class 1
on spandsp's T.31 modem at both ends of the simulated line. Then the same with the answering modem
taking the call in voice first and hearing the fax's calling tone, as a voice program does before
it hands the call to fax: the class changes mid-call."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import modemsim  # noqa: E402

DLE = b"\x10"


class EfaxTest(unittest.TestCase):
    def send_and_receive(self, pair, answer_in_voice):
        work = pair.dir
        page = os.path.join(work, "page.tif")
        modemsim.text_page("Kexora modem simulator\nfax test page\n0123456789\n", page)
        voice = None
        if answer_in_voice:
            voice = modemsim.AtPort(pair.port["b"])
            voice.command("ATE0")
            voice.command("AT+FCLASS=8")
        sender = modemsim.efax(work, pair.port["a"], "-t", "202", page)
        pair.wait_line("b", "ringing")
        if voice:
            voice.expect(b"RING")
            voice.command("AT+VLS=1")
            voice.command("AT+VRX", b"CONNECT\r\n")
            voice.expect(DLE + b"c")
            voice.write(DLE + b"!")
            voice.expect(DLE + b"\x03\r\nOK\r\n")
            voice.close()
            self.assertEqual(pair.status("b")["line"], "connected")
        receiver = modemsim.efax(work, pair.port["b"], "-r", "received")
        sent = modemsim.wait_process(sender, "efax sending", 120)
        received = modemsim.wait_process(receiver, "efax receiving", 120)
        with open(os.path.join(work, "efax-receive.out")) as f:
            report = f.read()[-2500:]
        self.assertEqual((sent, received), (0, 0), report)
        expected = modemsim.page_rows(page)
        got = modemsim.page_rows(os.path.join(work, "received.001"))
        offset = len(got) - len(expected)
        below_header = max(0, modemsim.EFAX_HEADER_ROWS - offset)
        self.assertEqual(got[offset + below_header:], expected[below_header:], report)

    def test_page_arrives_pel_for_pel(self):
        with modemsim.ModemPair("--ring-cycle-ms", "1500") as pair:
            self.send_and_receive(pair, answer_in_voice=False)

    def test_call_answered_in_voice_changes_to_fax_on_the_calling_tone(self):
        with modemsim.ModemPair("--ring-cycle-ms", "1500") as pair:
            self.send_and_receive(pair, answer_in_voice=True)


if __name__ == "__main__":
    unittest.main()
