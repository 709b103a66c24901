"""The panel's help key turns the pointer into the help pointer: the next key clicked shows its help
instead of acting, also when that click comes in before the program has taken the first."""

import os
import signal

import kxjourney
from kxjourney.panel import HELP_KEY, REDIAL_KEY, started


class PanelHelpKey(kxjourney.Journey):
    def assert_redials_help_shown(self, kexora):
        help_window = kexora.wait_window("Redial")
        self.shot("help-redial", help_window)
        self.assert_named(kexora, help_window)
        # The key showed its help instead of acting: it did not say there is nothing to redial.
        self.assertFalse(kexora.accessible.find_all("There is no number to redial.*", "label"))

    def test_the_help_keys_pointer_shows_the_help_of_the_key_clicked(self):
        kexora, panel = started(self)
        panel.click(HELP_KEY)
        self.shot("panel-help-mode", panel.window())
        panel.click(REDIAL_KEY)
        self.assert_redials_help_shown(kexora)

    def test_a_click_queued_behind_the_help_key_shows_its_help(self):
        # A busy machine: the program runs again only once both clicks wait for it.
        kexora, panel = started(self)
        panel.window()
        os.kill(kexora.pid, signal.SIGSTOP)
        try:
            panel.click(HELP_KEY)
            panel.click(REDIAL_KEY)
        finally:
            os.kill(kexora.pid, signal.SIGCONT)
        self.assert_redials_help_shown(kexora)


if __name__ == "__main__":
    kxjourney.main()
