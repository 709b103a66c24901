"""A SIP call rings; the user answers it with the panel's call key before the answering machine
does, and hangs it up with the same key, which shows red during the call. The journeys' desktop has
no sound device: the status line says so during the call, whole."""

import os

import kxjourney
from kxjourney import sip, tones, wait_until
from kxjourney.panel import CALL_KEY, IN_CALL, PHONE_LAYOUT, STATUS_LINE, Panel

INBOX = 1
GREETING = "D1"
NO_SOUND_DEVICE = "No sound device found"


class SipPanelCall(sip.SipJourney):
    def test_the_panel_answers_a_ringing_sip_call_and_hangs_it_up(self):
        # The machine would answer at the fourth ring, some twenty seconds after the first.
        kexora = self.sip_kexora(rings=4, env=self.tone_prompts())
        panel = Panel(kexora)
        panel.window()
        # The caller would talk for half a minute.
        caller = self.start_caller(tones.write_samples(
            os.path.join(self.workdir, "caller.wav"), sip.voice(30)))
        wait_until(lambda: "180 Ringing" in caller.log(), what="the call to ring",
                   explain=caller.log)
        panel.click(CALL_KEY)
        wait_until(caller.established, what="the panel to answer", explain=caller.log)
        wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL) == "red",
                   what="the call key red to hang up",
                   explain=lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL))
        # The status line reads the whole text, to a screen reader and on the screen: its ink
        # keeps clear of both ends of the line, where a text too long would run past them.
        labels = lambda: [c.name for c in kexora.accessible.find_all(role="label")]
        wait_until(lambda: NO_SOUND_DEVICE in labels(), what="the status line to say so",
                   explain=lambda: str(labels()))
        ends = [pixel for row in panel.pixels(STATUS_LINE, PHONE_LAYOUT + IN_CALL)
                for pixel in row[:3] + row[-3:]]
        self.assertEqual([p for p in ends if sum(p) < 200], [])
        self.shot("panel-in-sip-call", panel.window())

        panel.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(caller.finished, what="the program to hang up", explain=caller.log)
        # The program ended the call with its BYE; baresip's sound had far to go.
        self.assertTrue(caller.hung_up_by_far_end(), caller.log())
        self.assertIsNone(caller.process.poll())
        wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT) == "green",
                   what="the call key back to green after the call")
        # The user took the call: no greeting played and no message was taken.
        self.assertNotIn(GREETING, caller.prompts_heard())
        self.assertEqual(kexora.folder(0, INBOX), [])
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
