"""The owner reaches the answering machine over the SIP line from a telephone nobody here wrote
(baresip): 0 over the greeting, the code and '#', and the owner's menu follows. The keys go as
RFC 4733 events (baresip's key presses, sent while the call goes on) or in band, as touch tones in
the call's sound. The prompts are touch tones that name them (kxjourney.tones), so what the
caller heard tells which prompts played."""

import os

import kxjourney
from kxjourney import sip, tones

INBOX = 1
CODE = "2468"
# The prompts: the greeting, "Please enter your access code", the owner's menu.
GREETING, ENTER_CODE, OWNER_MENU = "D1", "A64", "A21"


class SipOwnerAccess(sip.SipJourney):
    def sound(self, samples):
        return tones.write_samples(os.path.join(self.workdir, "caller.wav"), samples)

    def test_the_owner_keys_in_with_rfc_4733_events(self):
        kexora = self.sip_kexora(code=CODE, rings=1, env=self.tone_prompts())
        caller = self.start_caller(self.sound(tones.silence(60)))
        caller.wait_heard(GREETING)
        caller.press("0")
        caller.wait_heard(ENTER_CODE)
        caller.press(CODE + "#")
        caller.wait_heard(OWNER_MENU)
        caller.stop()
        self.assertEqual(kexora.folder(0, INBOX), [])
        self.assertEqual(kexora.terminate(), 0)

    def test_the_owner_keys_in_with_tones_in_the_call_sound(self):
        kexora = self.sip_kexora(code=CODE, rings=1, env=self.tone_prompts())
        # 0 while the greeting plays, the code after the prompt for it; nothing else keyed.
        caller = self.start_caller(self.sound(
            tones.silence(1.5) + tones.keyed("0", 120, 120) + tones.silence(2.5)
            + tones.keyed(CODE + "#", 120, 120) + tones.silence(8)))
        caller.wait_heard(OWNER_MENU)
        heard = caller.prompts_heard()
        self.assertLess(heard.index(ENTER_CODE), heard.index(OWNER_MENU), heard)
        self.assertNotIn("send DTMF digit", caller.log())
        caller.stop()
        self.assertEqual(kexora.folder(0, INBOX), [])
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
