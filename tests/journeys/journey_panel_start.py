"""The panel after a start shows its status line and the speaker level saved by the last run, and one
press of the speaker key moves that level by one step."""

import kxjourney
from kxjourney.panel import SPEAKER_METER, SPEAKER_UP, STATUS_LINE, Panel, started


class PanelStart(kxjourney.Journey):
    def test_the_status_line_and_the_saved_level_show_at_start_and_one_press_steps_it(self):
        kexora, _ = started(self)
        self.assertEqual(kexora.terminate(), 0)
        kexora.probe("user-dword", "\\ControlPanel", "SpeakerVolume", 70)

        again = self.start_kexora(root=kexora.root)
        panel = Panel(again)
        kxjourney.wait_until(lambda: panel.ink(STATUS_LINE) > 20, what="the status line's text")
        self.shot("panel-at-start", panel.window())
        kxjourney.wait_until(lambda: 0.6 < panel.lit_fraction(SPEAKER_METER) < 0.75,
                             what="the speaker meter at the saved 70",
                             explain=lambda: f"lit {panel.lit_fraction(SPEAKER_METER)}")
        panel.click(SPEAKER_UP)
        kxjourney.wait_until(lambda: panel.lit_fraction(SPEAKER_METER) > 0.75,
                             what="the speaker meter one step up",
                             explain=lambda: f"lit {panel.lit_fraction(SPEAKER_METER)}")
        self.assertEqual(again.terminate(), 0)
        saved = again.probe("read-user-dword", "\\ControlPanel", "SpeakerVolume")
        self.assertEqual(saved.stdout.strip(), "80")

if __name__ == "__main__":
    kxjourney.main()
