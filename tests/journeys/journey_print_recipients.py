"""A document printed with kexora-print to the fax printer: the running program's recipients dialog
opens, a new recipient is typed in through New Entry..., the cover page is ticked and a note
written through Note..., all with the mouse; OK files the fax in the Outbox with its cover page,
its note and its recipient, and the document opens from there as its fax pages."""

import os

import kxjourney
from kxjourney import wait_until

# The recipients dialog of a printed document, which names the document and its pages.
RECIPIENTS = r"Recipients - .*"
NEW_ADDRESS = "New Address"


class PrintRecipients(kxjourney.Journey):
    def toggle_twice(self, kexora, name, window):
        """A check box clicked off and on again: each click must show."""
        box = kexora.control(name, "check box", window=window)
        before = box.checked
        for expected in (not before, before):
            self.desktop.click(*box.centre())
            wait_until(lambda: kexora.control(name, "check box", window=window).checked
                       == expected, timeout=10, what=f"'{name}' to show {expected}")

    def type_into(self, kexora, field, text, window):
        control = kexora.click(field, "text", window=window)
        self.desktop.type_text(text)
        wait_until(lambda: control.text().endswith(text), what=f"'{text}' typed into {field}")

    def thumbnail_ink(self, kexora):
        """The dark pixels of the cover-page chooser's thumbnail: the unnamed picture beside
        its list."""
        pictures = kexora.accessible.find_all(None, "image", window="Choose a Cover Page")
        if not pictures:
            return 0
        x, y, width, height = pictures[0].extents()
        data = self.desktop.pixels(x, y, width, height)
        return sum(1 for i in range(0, len(data) - 2, 3) if max(data[i:i + 3]) < 100)

    def test_new_recipient_cover_page_and_note_by_mouse(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        letter = os.path.join(self.workdir, "letter.txt")
        with open(letter, "w", encoding="utf-8") as f:
            f.write("Dear Bob,\nthe figures for December.\n")
        printing = kexora.start_companion("print", "--title", "December figures", letter)
        dialog = kexora.wait_window(RECIPIENTS)
        self.assertEqual(dialog.title, "Recipients - December figures (1 page)")

        # A recipient who is not in the phone book, typed in.
        kexora.click("New Entry...", "push button", window=RECIPIENTS)
        entry = kexora.wait_window(NEW_ADDRESS)
        self.type_into(kexora, "First name:", "Bob", NEW_ADDRESS)
        self.type_into(kexora, "Last name:", "Baker", NEW_ADDRESS)
        self.type_into(kexora, "Number:", "5550142", NEW_ADDRESS)
        # Which list the entry goes to sits in a group of its own: the clicks must reach it.
        self.toggle_twice(kexora, "Send to", NEW_ADDRESS)
        self.assertTrue(kexora.control("Send to", "check box", window=NEW_ADDRESS).checked)
        self.assertFalse(kexora.control("Send a copy to", "check box", window=NEW_ADDRESS).checked)
        self.shot("new-address", entry)
        kexora.click("OK", "push button", window=NEW_ADDRESS)
        kexora.wait_no_window(NEW_ADDRESS)
        kexora.control("Bob Baker", "table cell", window=RECIPIENTS)
        # The number typed in is a fax number, and the recipient's details say so.
        uses = lambda: [c.name for c in kexora.accessible.find_all(None, "combo box",
                                                                   window=RECIPIENTS)]
        wait_until(lambda: any(name.startswith("Fax") for name in uses()),
                   what="the new recipient's fax entry in use", explain=uses)

        # Its fax settings: the cover page, inside the recipient's frame, and a note for it.
        # A fax recipient gets the mailbox's cover page unless the user unticks it.
        self.toggle_twice(kexora, "Cover page:", RECIPIENTS)
        self.assertTrue(kexora.control("Cover page:", "check box", window=RECIPIENTS).checked)
        # The cover page's chooser shows the one chosen, its picture beside the list.
        kexora.click("Browse...", "push button", window=RECIPIENTS)
        chooser = kexora.wait_window("Choose a Cover Page")
        kxjourney.wait_until(lambda: self.thumbnail_ink(kexora) > 200,
                             what="the chosen cover page's thumbnail")
        self.shot("cover-page-chooser", chooser)
        kexora.click("Cancel", "push button", window="Choose a Cover Page")
        kexora.wait_no_window("Choose a Cover Page")
        kexora.click("Note...", "push button", window=RECIPIENTS)
        note = kexora.wait_window("Note")
        self.assert_named(kexora, note)
        text = kexora.click(None, "text", window="Note")
        self.desktop.type_text("The figures are attached.")
        wait_until(lambda: text.text() == "The figures are attached.", what="the note typed")
        self.shot("note", note)
        kexora.click("OK", "push button", window="Note")
        kexora.wait_no_window("Note")
        self.shot("recipients", dialog)

        kexora.click("OK", "push button", window=RECIPIENTS)
        kexora.wait_no_window(RECIPIENTS)
        self.assertEqual(printing.wait(timeout=120), 0, printing.stderr.read())

        def filed():
            # The answering machine's one mailbox; the fax waits in its Outbox for the line.
            messages = [m for m in kexora.folder(0, 2) or []
                        if "Bob Baker" in m.get("recipients", [])]
            return messages[0] if messages else None

        wait_until(filed, what="the fax in the Outbox", explain=lambda: kexora.mailboxes())
        fax = filed()
        self.assertTrue(fax["cover_page"], fax)
        self.assertEqual(fax["text"], "The figures are attached.")
        self.assertEqual([p["description"] for p in fax["parts"]],
                         ["Cover page", "December figures"])

        # The printed document opens from the Outbox as the fax pages it became.
        mailbox = kexora.open_mailbox_window()
        kexora.click_cell(mailbox, kexora.folder_cell(mailbox, "Outbox"))
        kexora.message_cell(mailbox, ".*December figures")
        parts = kexora.message_cells(mailbox, "December figures")
        kexora.click_cell(mailbox, max(parts, key=lambda c: c.extents()[1]), double=True)
        viewer = kexora.wait_window(r"December figures - \[Fax 2 - Page 1 of 1\]")
        self.shot("printed-document", viewer)
        self.assertNotIn("could not be opened", kexora.error_log())
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_every_control_responds(self):
        """With a typed-in fax recipient chosen, every enabled control of the dialog answers a
        real click: the recipient's frame (cover page, note, send time) as the lists and buttons
        above it."""
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        letter = os.path.join(self.workdir, "letter.txt")
        with open(letter, "w", encoding="utf-8") as f:
            f.write("Dear Bob,\n")
        printing = kexora.start_companion("print", letter)
        dialog = kexora.wait_window(RECIPIENTS)
        kexora.click("New Entry...", "push button", window=RECIPIENTS)
        kexora.wait_window(NEW_ADDRESS)
        self.type_into(kexora, "Last name:", "Baker", NEW_ADDRESS)
        self.type_into(kexora, "Number:", "5550142", NEW_ADDRESS)
        kexora.click("OK", "push button", window=NEW_ADDRESS)
        kexora.wait_no_window(NEW_ADDRESS)
        self.desktop.click(*kexora.control("Baker", "table cell", window=RECIPIENTS).centre())
        kexora.control("Note...", "push button", window=RECIPIENTS)
        # Help opens the help window, which is not the dialog's own and stays.
        exerciser = kxjourney.Exerciser(self, kexora, unseen={"Help"})
        self.assertGreater(exerciser.exercise(RECIPIENTS), 10)
        self.shot("recipients-exercised", dialog)
        kexora.click("Cancel", "push button", window=RECIPIENTS)
        kexora.wait_no_window(RECIPIENTS)
        printing.wait(timeout=120)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
