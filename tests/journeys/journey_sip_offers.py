"""Calls from baresip set up as other stacks send their offers: packets of 10, 30 and 40 ms, a
call put on hold and taken back (re-INVITEs with sendonly, then sendrecv), and an offer with video
when the program has no video set up. Each caller's message is kept whole."""

import os

import kxjourney
from kxjourney import sip, wait_until

INBOX = 1
SPEECH_SECONDS = 4
VIDEO = ("video_source fakevideo,nil", "video_display fakevideo,nil", "module vp8.so",
         "module fakevideo.so")


class SipOffers(sip.SipJourney):
    def kept(self, kexora, count):
        """Until the Inbox holds count messages; the newest one."""
        wait_until(lambda: len(kexora.folder(0, INBOX) or []) == count, timeout=120,
                   what=f"message {count} in the Inbox")
        return kexora.folder(0, INBOX)[-1]

    def hold_and_take_back(self, caller):
        """Puts the answered call on hold and takes it back, each once its offer is answered
        (baresip updates the call's audio stream on each answer)."""
        updates = lambda: caller.log().count("stream: update 'audio'")
        wait_until(caller.established, timeout=60, what="the call answered", explain=caller.log)
        for command in ("/hold", "/resume"):
            before = updates()
            caller.command(command)
            wait_until(lambda: updates() > before, what=f"the answer to {command}",
                       explain=caller.log)

    def test_offers_of_other_stacks_give_whole_messages(self):
        kexora = self.sip_kexora(rings=1)
        message = sip.write_caller_sound(os.path.join(self.workdir, "message.wav"),
                                         greeting_seconds=9, speech_seconds=SPEECH_SECONDS)
        # What the caller offers, and what its log shows of the call.
        cases = [("10 ms packets", ";ptime=10", (), r"audio ptime=10 "),
                 ("30 ms packets", ";ptime=30", (), r"audio ptime=30 "),
                 ("40 ms packets", ";ptime=40", (), r"audio ptime=40 "),
                 # Offered with video, the call goes on as sound alone.
                 ("video declined", ";video_codecs=VP8", VIDEO,
                  r"Populated 1 video codec(.|\n)*audio=[1-9]\d*/[1-9]\d* video=0/0"),
                 ("held and taken back", "", (), r"call: hold (.|\n)*call: resume ")]
        for count, (name, params, config, shown) in enumerate(cases, start=1):
            with self.subTest(name):
                caller = self.start_caller(message, account_params=params, config=config)
                if name == "held and taken back":
                    self.hold_and_take_back(caller)
                caller.wait_finished()
                kept = self.kept(kexora, count)
                self.assertGreaterEqual(sum(p.get("seconds", 0) for p in kept["parts"]),
                                        SPEECH_SECONDS, kept)
                self.assertRegex(caller.log(), shown)
                caller.stop()
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
