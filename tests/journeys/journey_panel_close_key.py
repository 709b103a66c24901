"""The panel's close key asks its question and ends the program."""

import kxjourney
from kxjourney.panel import CLOSE_KEY, started


class PanelCloseKey(kxjourney.Journey):
    def test_the_close_key_asks_and_ends_the_program(self):
        kexora, panel = started(self)
        panel.click(CLOSE_KEY)
        panel.answer_yes("(?i)close Kexora")
        self.assertEqual(kexora.wait_exit(), 0)


if __name__ == "__main__":
    kxjourney.main()
