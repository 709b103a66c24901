"""A voice modem on a telephone line: the program's line is a modem of the simulated pair
(kexora-modemsim), and mgetty-voice's vm, a voice-modem client nobody here wrote, calls it from
the other modem. The answering machine answers after the rings set, the caller hears the greeting
(in vm's recording), speaks after it and hangs up, and the message is in the Inbox with the
caller ID the simulated exchange sent. Each journey runs with the modems in full and in half
duplex."""

import os

import kxjourney
from kxjourney import modem, sip, tones, wait_until
from kxjourney.modem import modemsim

INBOX = 1
SPEECH_SECONDS = 4


class ModemLine(modem.ModemJourney):
    def call_and_leave_a_message(self, duplex):
        pair = self.modem_pair(duplex)
        kexora = self.modem_kexora(pair)
        speech = os.path.join(pair.dir, "speech.rmd")
        modemsim.write_rmd(sip.voice(SPEECH_SECONDS) + tones.silence(1), 12, speech, pair.dir)
        heard = os.path.join(pair.dir, "heard.rmd")
        # vm records for rec_max_len seconds (the greeting and the beep), then speaks.
        caller = self.vm_caller(pair, 'run "RECORD $1" RECORDING\nrun "PLAY $2" PLAYING\n',
                                heard, speech, config="rec_max_len 6\nrec_silence_len 0\n")
        self.wait_caller_done(pair, caller)
        # The program hears the caller hang up and puts its modem on hook; only then is the
        # message whole (before, a copy of the store holds it as cut short).
        pair.wait_line("a", "idle")
        self.assertEqual(self.rings_before_answer(pair), modem.RINGS)
        # In half duplex the modem plays the greeting between its recordings.
        greeting = tones.heard(modemsim.read_rmd(heard, pair.dir))
        self.assertEqual(greeting[:1], ["D1"], greeting)
        wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1, timeout=60,
                   what="the caller's message in the Inbox",
                   explain=lambda: self.explain(pair, caller))
        filed = kexora.folder(0, INBOX)[0]
        self.assertEqual(filed["subject"], f"{modem.CALLER_NAME} ({modem.CALLER_NUMBER})", filed)
        seconds = sum(part.get("seconds", 0) for part in filed["parts"])
        self.assertGreaterEqual(seconds, SPEECH_SECONDS - 1, filed)
        self.assertLessEqual(seconds, SPEECH_SECONDS + 6, filed)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_a_caller_on_a_full_duplex_modem_leaves_a_message_with_the_caller_id(self):
        self.call_and_leave_a_message("full")

    def test_a_caller_on_a_half_duplex_modem_leaves_a_message_with_the_caller_id(self):
        self.call_and_leave_a_message("half")


if __name__ == "__main__":
    kxjourney.main()
