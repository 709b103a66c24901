"""The panel's help key turns the pointer into the help pointer: the next key clicked shows its help
instead of acting."""

import kxjourney
from kxjourney.panel import HELP_KEY, REDIAL_KEY, started


class PanelHelpKey(kxjourney.Journey):
    def test_the_help_keys_pointer_shows_the_help_of_the_key_clicked(self):
        kexora, panel = started(self)
        panel.click(HELP_KEY)
        self.shot("panel-help-mode", panel.window())
        panel.click(REDIAL_KEY)
        help_window = kexora.wait_window("Redial")
        self.shot("help-redial", help_window)
        self.assert_named(kexora, help_window)
        # The key showed its help instead of acting: it did not say there is nothing to redial.
        self.assertFalse(kexora.accessible.find_all("There is no number to redial.*", "label"))


if __name__ == "__main__":
    kxjourney.main()
