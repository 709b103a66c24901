"""The panel dials a SIP telephone: the number typed on the panel's keys reaches baresip through
the registrar, baresip answers by itself, the call key shows red while the call is up, and a click
on it hangs up, which baresip hears as the end of its call."""

import os

import kxjourney
from kxjourney import sip, wait_until
from kxjourney.panel import CALL_KEY, IN_CALL, PHONE_LAYOUT, Panel


class SipDial(sip.SipJourney):
    def test_the_panel_dials_a_sip_telephone_and_hangs_up(self):
        kexora = self.sip_kexora()
        panel = Panel(kexora)
        # Longer than the call: baresip would hang up at the end of its sound.
        sound = sip.write_samples(os.path.join(self.scratch, "answer.wav"), sip.voice(60))
        telephone = self.start_caller(sound, answer_mode="auto", dial=None)
        telephone.wait_registered()

        panel.type_number(sip.CALLER_NUMBER)
        panel.click(CALL_KEY)
        wait_until(lambda: "Call established" in telephone.log(), timeout=60,
                   what="baresip to answer the program's call", explain=telephone.log)
        # The call came from the program's account.
        self.assertRegex(telephone.log(), rf"answering call .* from sip:{sip.USER}@")
        wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL) == "red",
                   what="the call key red to hang up",
                   explain=lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL))
        self.shot("panel-sip-call", panel.window())

        panel.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(lambda: "session closed" in telephone.log(), timeout=30,
                   what="baresip to hear the hang-up", explain=telephone.log)
        wait_until(lambda: panel.call_key_colour() == "green", what="the call key green again",
                   explain=lambda: panel.call_key_colour())
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
