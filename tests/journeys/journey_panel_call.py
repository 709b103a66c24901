"""During a call the call key shows red to hang up; closing the panel asks about the call first, then
the close question, and hangs up."""

import kxjourney
from kxjourney.panel import CLOSE_KEY, IN_CALL, PHONE_LAYOUT, started


class PanelCall(kxjourney.Journey):
    def test_a_call_shows_the_hang_up_key_and_closing_asks_about_the_call_first(self):
        kexora, panel = started(self)
        far = panel.call_far_end("5550100", "--listen", "0")
        kxjourney.wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL) == "red",
                             what="the call key red to hang up",
                             explain=lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL))
        self.shot("panel-in-call", panel.window())
        panel.click(CLOSE_KEY, PHONE_LAYOUT + IN_CALL)
        panel.answer_yes("A call is in progress")
        panel.answer_yes("(?i)close Kexora")
        self.assertEqual(kexora.wait_exit(), 0)
        self.assertEqual(far.wait_exit(), 0)
        self.assertIn("the system hung up", far.text)


if __name__ == "__main__":
    kxjourney.main()
