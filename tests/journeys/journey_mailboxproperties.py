"""The mailbox properties as a user meets them, opened from the Options sheet: every control of
every page answers a real click."""

import re

import kxjourney

SHEET = "Mailbox Properties.*"


class MailboxProperties(kxjourney.Journey):
    def test_pages(self):
        """Every control of every page responds."""
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window("Options")
        kxjourney.show_page(kexora, "Mailboxes", "Options")
        kexora.click("Properties...", "push button", window="Options")
        sheet = kexora.wait_window(SHEET)
        # Without a sound device Play says so in a message.
        exerciser = kxjourney.Exerciser(self, kexora)
        for name in kxjourney.pages(kexora, SHEET):
            kxjourney.show_page(kexora, name, SHEET)
            self.shot(f"mailbox-{name}", sheet)
            self.assertGreater(exerciser.exercise(SHEET), 0, name)
        kexora.click("Cancel", "push button", window=SHEET)
        kexora.wait_no_window(SHEET)
        self.assertTrue(kexora.alive())

    def open_sheet(self, kexora, number=None):
        """Options > Mailboxes > Properties...; the own number typed on the Line page first
        when one is given."""
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window("Options")
        if number:
            field = kexora.click("Your number:", "text", window="Options")
            kexora.desktop.type_text(number)
            kxjourney.wait_until(lambda: field.text() == number, what="the own number typed")
        kxjourney.show_page(kexora, "Mailboxes", "Options")
        kexora.click("Properties...", "push button", window="Options")
        return kexora.wait_window(SHEET)

    def field(self, kexora, label):
        """The edit on the same row as its label, on the page shown."""
        mark = kexora.control(re.escape(label), "label", window=SHEET)
        fields = [f for f in kexora.accessible.find_all(None, "text", window=SHEET)
                  if abs(f.extents()[1] - mark.extents()[1]) < 8
                  and f.extents()[0] > mark.extents()[0]]
        return min(fields, key=lambda f: f.extents()[0] - mark.extents()[0])

    def top_field(self, kexora):
        """The topmost edit of the page shown."""
        return min(kexora.accessible.find_all(None, "text", window=SHEET),
                   key=lambda f: f.extents()[1])

    def retype(self, kexora, label, text):
        field = self.field(kexora, label)
        self.desktop.click(*field.centre())
        self.desktop.key("ctrl+a")
        self.desktop.type_text(text)
        kxjourney.wait_until(lambda: field.text() == text, what=f"'{text}' typed at {label}")

    def test_a_fresh_install_saves_every_page(self):
        """A change on every page, the Fax page's default cover page among them, is kept by OK
        and shows again after the program has started anew."""
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        sheet = self.open_sheet(kexora, number="5550199")
        kxjourney.show_page(kexora, "Sender", SHEET)
        self.retype(kexora, "Title:", "Chief of figures")
        kxjourney.show_page(kexora, "Messages", SHEET)
        if not kexora.control("Limit the length of a message", "check box", window=SHEET).checked:
            kexora.choose("Limit the length of a message", window=SHEET)
        self.retype(kexora, "Longest message:", "90")
        kxjourney.show_page(kexora, "Fax", SHEET)
        cover = self.top_field(kexora)
        self.assertTrue(cover.text().endswith("Default Cover Page.kxp"), cover.text())
        self.retype(kexora, "Retries:", "7")
        self.shot("fresh-fax", sheet)
        kxjourney.show_page(kexora, "Pager", SHEET)
        self.retype(kexora, "Wait (seconds):", "45")
        kxjourney.show_page(kexora, "Greeting", SHEET)
        greeting = self.top_field(kexora)
        # The mailbox's own greeting, named from the data folder, as the user knows it.
        self.assertRegex(greeting.text(), r"^[0-9]{8}\.mbx/Default Mailbox Greeting\.wav$")
        announce = kexora.control("When it arrived", "check box", window=SHEET)
        self.assertTrue(announce.checked)
        self.desktop.click(*announce.centre())
        kxjourney.wait_until(lambda: not announce.checked, what="'When it arrived' unticked")
        self.shot("fresh-greeting", sheet)
        kexora.click("OK", "push button", window=SHEET)
        kexora.wait_no_window(SHEET)
        kexora.click("OK", "push button", window="Options")
        kexora.wait_no_window("Options")
        self.assertEqual(kexora.terminate(), 0)

        kexora = self.start_kexora(root=kexora.root)
        self.open_sheet(kexora)
        for page, label, value in (("Sender", "Title:", "Chief of figures"),
                                   ("Messages", "Longest message:", "90"),
                                   ("Fax", "Retries:", "7"),
                                   ("Pager", "Wait (seconds):", "45")):
            with self.subTest(page=page):
                kxjourney.show_page(kexora, page, SHEET)
                self.assertEqual(self.field(kexora, label).text(), value)
        kxjourney.show_page(kexora, "Greeting", SHEET)
        self.assertFalse(kexora.control("When it arrived", "check box", window=SHEET).checked)
        kexora.click("Cancel", "push button", window=SHEET)
        kexora.wait_no_window(SHEET)
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
