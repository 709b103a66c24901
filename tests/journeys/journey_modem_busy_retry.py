"""A busy far end makes the Outbox try again over the modem line. The owner has the answering
machine page them for every voice message at the far modem's number, a minute between retries;
mgetty-voice's vm, on the far modem, leaves a message. The far line is engaged when the page
calls (the modem hears BUSY), so the page waits in the Outbox; the next attempt, after the
minute, rings the far modem, which answers and hears the notice of a voice message in touch
tones, and the page leaves the Outbox as delivered. Each journey runs with the modems in full and
in half duplex."""

import os

import kxjourney
from kxjourney import modem, pager, sip, tones, wait_until
from kxjourney.modem import modemsim

OUTBOX = 2
PAGE_SUBJECT = "Pager notice"
OWN_NUMBER = "5550201"
FAR_NUMBER = "5550202"
DLE = 0x10
DIGITS = b"0123456789*#ABCD"
# The notice of a new voice message without the caller's number in front.
VOICE_NOTICE = "0000001"


def digit_events(stream):
    """The touch tones a recording modem reported in its DLE-shielded stream, in order."""
    digits = []
    i = 0
    while i < len(stream) - 1:
        if stream[i] == DLE:
            if stream[i + 1] in DIGITS:
                digits.append(chr(stream[i + 1]))
            i += 2
        else:
            i += 1
    return "".join(digits)


class ModemBusyRetry(modem.ModemJourney):
    def pages_waiting(self, kexora):
        return [m for m in kexora.folder(0, OUTBOX) or [] if m["subject"] == PAGE_SUBJECT]

    def busy_then_delivered(self, duplex):
        pair = self.modem_pair(duplex, "--number-b", FAR_NUMBER)
        kexora = self.modem_kexora(pair)
        pager.page_the_owner_at(self, kexora, OWN_NUMBER, FAR_NUMBER, f"modem-{duplex}")

        pair.command("busy b on")
        speech = os.path.join(pair.dir, "speech.rmd")
        modemsim.write_rmd(sip.voice(3) + tones.silence(1), 12, speech, pair.dir)
        caller = self.vm_caller(pair, 'run "RECORD $1" RECORDING\nrun "PLAY $2" PLAYING\n',
                                os.path.join(pair.dir, "heard.rmd"), speech,
                                config="rec_max_len 6\nrec_silence_len 0\n")
        self.wait_caller_done(pair, caller)
        # The page for the new message calls the far line, which is engaged.
        wait_until(lambda: f"exchange: 201 dialled {FAR_NUMBER}" in pair.read_log(), timeout=150,
                   what="the page to call the far modem", explain=kexora.error_log)
        # The program hears the busy line in its own time after the exchange has dialled.
        wait_until(lambda: "The pager call did not go through." in kexora.error_log(),
                   timeout=60, what="the failed page in the error log", explain=kexora.error_log)
        wait_until(lambda: self.pages_waiting(kexora), timeout=60,
                   what="the page to wait in the Outbox for its next attempt",
                   explain=lambda: f"{kexora.folder(0, OUTBOX)}\n{kexora.error_log()}")

        # The next attempt, after the minute between retries, rings the far modem, free now.
        pair.command("busy b off")
        far = self.far_modem(pair)
        far.expect(b"RING", deadline=200)
        far.command("ATA", b"VCON")
        far.command("AT+VRX", b"CONNECT")
        # The page waits five seconds of line time after the answer, so the far modem records
        # from before its first tone; then it sends the notice of a voice message and hangs
        # up: the far modem hears busy tone.
        heard = far.expect(bytes([DLE]) + b"b", deadline=120)
        self.assertEqual(digit_events(heard), VOICE_NOTICE, heard[-200:])
        wait_until(lambda: not self.pages_waiting(kexora), timeout=60,
                   what="the page to leave the Outbox as delivered",
                   explain=lambda: kexora.folder(0, OUTBOX))
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_a_busy_far_modem_on_a_full_duplex_line_gets_the_page_at_the_next_attempt(self):
        self.busy_then_delivered("full")

    def test_a_busy_far_modem_on_a_half_duplex_line_gets_the_page_at_the_next_attempt(self):
        self.busy_then_delivered("half")


if __name__ == "__main__":
    kxjourney.main()

