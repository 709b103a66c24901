"""The Options sheet as a user meets it: every control answers a real click, the pages change by
keyboard, and the answer mode chosen there, by mouse or by its mnemonic, is how the next call is
answered."""

import kxjourney
from kxjourney import wait_until

OPTIONS = "Options"


class Options(kxjourney.Journey):
    def open_options(self, kexora):
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        return kexora.wait_window(OPTIONS)

    def test_options(self):
        """Every control by mouse, the pages by keyboard, the answer mode at the next call."""
        kexora = self.start_kexora()
        kexora.setup(mode="answering")

        # The wizard left the own number empty: every page can still be reached, and the area
        # code is the dialing location's, shown and not typed into.
        self.open_options(kexora)
        area = kexora.control("Area code:", "text", window=OPTIONS)
        self.assertTrue(area.has_state("read only"), area.states())
        kxjourney.show_page(kexora, "Mailboxes", OPTIONS)
        kxjourney.show_page(kexora, "Line", OPTIONS)
        number = kexora.click("Your number:", "text", window=OPTIONS)
        kexora.desktop.type_text("5550199")
        wait_until(lambda: number.text() == "5550199", what="the own number typed")
        kexora.click("OK", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)

        # Every control of every page responds to the mouse.
        window = self.open_options(kexora)
        names = kxjourney.pages(kexora, OPTIONS)
        self.assertIn("Mailboxes", names)
        # Without a sound device Play says so in a message.
        exerciser = kxjourney.Exerciser(self, kexora)
        for name in names:
            kxjourney.show_page(kexora, name, OPTIONS)
            self.shot(f"options-{name}", window)
            self.assertGreater(exerciser.exercise(OPTIONS), 0, name)

        # Ctrl+Tab and Ctrl+PageDown go on, with Shift or PageUp back, wherever the focus is.
        kxjourney.show_page(kexora, "Answering", OPTIONS)
        kexora.click("Rings before answering:", "text", window=OPTIONS)
        at = names.index("Answering")
        for keys, expected in (("ctrl+Tab", at + 1), ("ctrl+Next", at + 2), ("ctrl+Prior", at + 1),
                               ("ctrl+shift+Tab", at)):
            kexora.desktop.key(keys)
            wait_until(lambda: kxjourney.shown_page(kexora, OPTIONS) == names[expected],
                       what=f"{keys} to show '{names[expected]}'")
        kexora.click("Cancel", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)

        # By mouse the system stops answering, and the next call rings unanswered.
        self.open_options(kexora)
        kxjourney.show_page(kexora, "Mailboxes", OPTIONS)
        kexora.choose("Don't answer calls", window=OPTIONS)
        self.shot("mailboxes-dont-answer", kexora.wait_window(OPTIONS))
        kexora.click("OK", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)
        call = kexora.line("call", "--number", "5550100", "--rings", "8", "--listen", "0",
                           timeout=300)
        self.assertEqual(call.returncode, 1, "the system answered a call it should not have")

        # By keyboard its mnemonic chooses the answering machine again, which answers.
        self.open_options(kexora)
        kxjourney.show_page(kexora, "Mailboxes", OPTIONS)
        kexora.desktop.key("alt+a")
        machine = kexora.control("Answering machine:", "radio button", window=OPTIONS)
        wait_until(lambda: machine.checked, what="Alt+A to choose the answering machine")
        kexora.desktop.key("Return")
        kexora.wait_no_window(OPTIONS)
        call = kexora.line("call", "--number", "5550100", "--listen", "0", timeout=300)
        self.assertEqual(call.returncode, 0, call.stderr)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_dialing_properties(self):
        """The Line page's Dialing Rules... opens the dialing properties, whose every control
        answers a real click; the first location has its name on a fresh install."""
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        window = self.open_options(kexora)
        self.shot("line-fresh", window)
        kexora.click("Dialing Rules...", "push button", window=OPTIONS)
        dialog = kexora.wait_window("Dialing Properties")
        name = kexora.control("Location name:", "text", window="Dialing Properties")
        self.assertEqual(name.text(), "Location 1")
        exerciser = kxjourney.Exerciser(self, kexora)
        self.assertGreater(exerciser.exercise("Dialing Properties"), 5)
        self.shot("dialing-properties", dialog)
        kexora.click("Cancel", "push button", window="Dialing Properties")
        kexora.wait_no_window("Dialing Properties")
        kexora.click("Cancel", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
