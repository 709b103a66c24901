"""A USB modem unplugged in the middle of a call: mgetty-voice's vm, on the far modem of the
simulated pair, is leaving a message when the program's modem vanishes (its port closed and gone).
The call ends, the message so far is kept in the Inbox, the program goes on, and when the modem
is plugged in again its line is ready for the next call."""

import os

import kxjourney
from kxjourney import modem, sip, wait_until
from kxjourney.modem import modemsim

INBOX = 1
# Line time the caller speaks before the modem goes.
SPOKEN_MS = 2500


class ModemUnplugged(modem.ModemJourney):
    def unplug_mid_message(self, duplex):
        pair = self.modem_pair(duplex)
        kexora = self.modem_kexora(pair)
        speech = os.path.join(pair.dir, "speech.rmd")
        modemsim.write_rmd(sip.voice(10), 12, speech, pair.dir)
        caller = self.vm_caller(pair, 'run "RECORD $1" RECORDING\nrun "PLAY $2" PLAYING\n',
                                os.path.join(pair.dir, "heard.rmd"), speech,
                                config="rec_max_len 6\nrec_silence_len 0\n")
        wait_until(lambda: pair.status("b").get("mode") == "play", timeout=60,
                   what="the caller to speak", explain=lambda: self.explain(pair, caller))
        started = int(pair.status("a")["ms"])
        wait_until(lambda: int(pair.status("a")["ms"]) >= started + SPOKEN_MS, timeout=60,
                   what="the caller to speak a while")
        pair.command("unplug a")
        wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1, timeout=60,
                   what="the message so far in the Inbox",
                   explain=lambda: self.explain(pair, caller))
        filed = kexora.folder(0, INBOX)[0]
        self.assertTrue(filed["subject"].startswith(f"{modem.CALLER_NAME} ({modem.CALLER_NUMBER})"),
                        filed)
        seconds = sum(part.get("seconds", 0) for part in filed["parts"])
        self.assertGreaterEqual(seconds, 1, filed)
        self.wait_caller_done(pair, caller)
        self.assertTrue(kexora.alive())

        pair.command("plug a")
        self.wait_modem_ready(kexora, pair, 2)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_a_modem_unplugged_mid_message_keeps_the_message_and_comes_back(self):
        self.unplug_mid_message("full")

    def test_a_half_duplex_modem_unplugged_mid_message_keeps_the_message_and_comes_back(self):
        self.unplug_mid_message("half")


if __name__ == "__main__":
    kxjourney.main()
