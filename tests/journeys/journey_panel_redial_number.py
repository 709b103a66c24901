"""A digit typed into an answered call (a caller's voice menu) does not become the number the redial
key dials."""

import kxjourney
from kxjourney.panel import (CALL_KEY, DIAL_KEYS, IN_CALL, PHONE_LAYOUT, REDIAL_KEY,
                             started)


class PanelRedialNumber(kxjourney.Journey):
    def test_a_digit_typed_into_an_answered_call_leaves_the_redial_number(self):
        kexora, panel = started(self)
        first = panel.call_far_end("5550100", "--listen", "1")
        self.assertEqual(first.wait_exit(), 0)
        kxjourney.wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT) == "green",
                             what="the call key back to green after the call")

        # A caller's voice menu asks for a digit; the user answers and types 7.
        caller = kxjourney.Output(kexora.start_companion(
            "line", "--realtime", "--rings", "8", "--number", "5550199", "call", "--listen",
            "30"))
        caller.wait_for("ring 1")
        panel.click(CALL_KEY)
        caller.wait_for("the system answered")
        panel.click(DIAL_KEYS["7"], PHONE_LAYOUT + IN_CALL)
        panel.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        caller.wait_exit()

        again = kxjourney.Output(kexora.start_companion("line", "answer", "--listen", "1"))
        again.wait_for("waiting for the system's call")
        kxjourney.wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT) == "green",
                             what="the panel idle again")

        # Right after a ring the panel refuses to dial; the user tries again until it dials.
        def redial():
            panel.click(REDIAL_KEY)
            refused = "The telephone is ringing.*"
            kxjourney.wait_until(lambda: "dialled" in again.read() or kexora.accessible.find_all(
                refused, "label"), what="the redial or its refusal")
            if "dialled" in again.read():
                return True
            kexora.click("OK", "push button")
            kxjourney.wait_until(lambda: not kexora.accessible.find_all(refused, "label"),
                                 what="the refusal closed")
            return False
        kxjourney.wait_until(redial, what="the redial to dial")
        again.wait_for("the system dialled 5550100")
        self.assertEqual(again.wait_exit(), 0)


if __name__ == "__main__":
    kxjourney.main()
