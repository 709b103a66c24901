"""A number dialled from the panel finds the line busy; the automatic redial counts its delay down and
dials it again, and the waiting far end gets the call."""

import kxjourney
from kxjourney.panel import started


class PanelRedial(kxjourney.Journey):
    def test_a_busy_number_is_redialled_after_the_delay(self):
        kexora, panel = started(self)
        kexora.probe("config-int", "PersistentDialInterval", 2)
        busy = panel.call_far_end("5550100", "--busy")
        busy.wait_for("refused the call as busy")
        self.assertEqual(busy.wait_exit(), 0)
        status = kexora.wait_window("Automatic Redial")
        kexora.control("The line was busy.", "label", window="Automatic Redial")
        self.assert_named(kexora, status)
        self.shot("redial-waiting", status)

        waiting = kxjourney.Output(kexora.start_companion("line", "answer", "--listen", "1"))
        waiting.wait_for("waiting for the system's call")
        # The countdown runs down by itself; then the number goes out again.
        waiting.wait_for("the system dialled 5550100", timeout=60)
        self.assertEqual(waiting.wait_exit(), 0)


if __name__ == "__main__":
    kxjourney.main()
