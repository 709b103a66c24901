"""A lossy network between the caller and the program: one RTP packet in twenty that the caller
sends is lost on the way (a relay between the caller and the registrar, since the machine's
loopback is shared and not shaped here). A caller's message is still kept whole, and the owner's
touch tones still let the owner in, as RFC 4733 events and as tones in the call's sound."""

import os

import kxjourney
from kxjourney import sip, tones, wait_until

INBOX = 1
CODE = "2468"
SPEECH_SECONDS = 4
GREETING, ENTER_CODE, OWNER_MENU = "D1", "A64", "A21"


class SipLoss(sip.SipJourney):
    def test_a_message_is_kept_and_touch_tones_work_when_packets_are_lost(self):
        kexora = self.sip_kexora(code=CODE, rings=1, env=self.tone_prompts())
        network = sip.LossyRelay(self.registrar, 5)
        self.addCleanup(network.stop)

        message = sip.write_caller_sound(os.path.join(self.workdir, "message.wav"),
                                         greeting_seconds=7, speech_seconds=SPEECH_SECONDS)
        self.start_caller(message, through=network).wait_finished()
        wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1, timeout=120,
                   what="the caller's message in the Inbox")
        kept = kexora.folder(0, INBOX)[0]
        self.assertGreaterEqual(sum(p.get("seconds", 0) for p in kept["parts"]), SPEECH_SECONDS,
                                kept)

        owner = self.start_caller(tones.write_samples(os.path.join(self.workdir, "owner.wav"),
                                                      tones.silence(60)), through=network)
        owner.wait_heard(GREETING)
        owner.press("0")
        owner.wait_heard(ENTER_CODE)
        owner.press(CODE + "#")
        owner.wait_heard(OWNER_MENU)
        owner.stop()

        in_band = self.start_caller(tones.write_samples(
            os.path.join(self.workdir, "in-band.wav"),
            tones.silence(1.5) + tones.keyed("0", 120, 120) + tones.silence(2.5)
            + tones.keyed(CODE + "#", 120, 120) + tones.silence(8)), through=network)
        in_band.wait_heard(OWNER_MENU)
        in_band.stop()
        self.assertGreater(network.lost(), 10, "the network lost packets of the calls")
        self.assertEqual(len(kexora.folder(0, INBOX)), 1)
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
