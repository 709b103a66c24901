"""The mailbox properties as a user meets them, opened from the Options sheet: every control of
every page answers a real click."""

import kxjourney

SHEET = "Mailbox Properties.*"


class MailboxProperties(kxjourney.Journey):
    def test_pages(self):
        """Every control of every page responds."""
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window("Options")
        # The Line page keeps the user on it until the own number is given.
        number = kexora.click("Your number:", "text", window="Options")
        kexora.desktop.type_text("5550199")
        kxjourney.wait_until(lambda: number.text() == "5550199", what="the own number typed")
        kxjourney.show_page(kexora, "Mailboxes", "Options")
        kexora.click("Properties...", "push button", window="Options")
        sheet = kexora.wait_window(SHEET)
        # Without a sound device Play plays nothing, and says nothing, as it should.
        exerciser = kxjourney.Exerciser(self, kexora, unseen={"Play"})
        # The Fax page comes last: on a fresh install its default cover page is not found yet,
        # and the page is not left until one is.
        names = kxjourney.pages(kexora, SHEET)
        for name in sorted(names, key=lambda page: page == "Fax"):
            kxjourney.show_page(kexora, name, SHEET)
            self.shot(f"mailbox-{name}", sheet)
            self.assertGreater(exerciser.exercise(SHEET), 0, name)
        kexora.click("Cancel", "push button", window=SHEET)
        kexora.wait_no_window(SHEET)
        self.assertTrue(kexora.alive())


if __name__ == "__main__":
    kxjourney.main()
