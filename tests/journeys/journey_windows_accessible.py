"""A screen reader's user in the windows the panel opens: every control reached by Tab in the
mailbox window, a new message's viewer, the call log and the phone book's person has a name (the
sheets and the dialogs their buttons open are checked wherever a journey exercises them), and a
list says its items."""

import re

import kxjourney
from kxjourney import wait_until
from kxjourney.panel import CALL_LOG_LAYOUT, CALL_LOG_LAYOUT_KEY, PHONE_LAYOUT, Panel

CALL_LOG_KEY = 5068
PHONE_BOOK_KEY = 5069
PHONE_KEY = 5080


class WindowsAccessible(kxjourney.Journey):
    def test_windows_name_their_controls(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        # The call log's list, and the person's grids of numbers and addresses, named by the
        # headers of their columns.
        panel = Panel(kexora)
        panel.click(CALL_LOG_LAYOUT_KEY)
        wait_until(lambda: panel.window().height == panel.size(CALL_LOG_LAYOUT)[1],
                   what="the compact layout with the call log")
        panel.click(CALL_LOG_KEY, CALL_LOG_LAYOUT)
        log = kexora.wait_window("Call Log")
        self.assert_named(kexora, log)
        self.assertTrue([c for c in kexora.accessible.find_all("Calls", window="Call Log")
                         if c.role != "label"], "no list named 'Calls'")
        kexora.click("Close", "push button", window="Call Log")
        kexora.wait_no_window("Call Log")
        panel.click(PHONE_BOOK_KEY, CALL_LOG_LAYOUT)
        self.assert_named(kexora, kexora.wait_window("Phone Book"))
        kexora.click("New...", "push button", window="Phone Book")
        person = kexora.wait_window("Person")
        self.shot("person", person)
        self.assert_named(kexora, person)
        for field in ("Label 1", "Country 1", "Area 1", "Number 1", "Number 8", "Address 5"):
            self.assertTrue(kexora.accessible.find_all(field, window="Person"),
                            f"no field named {field!r}")
        # Each number's kind, a drop-down list, is said by a label of its own, not only by the
        # choice it shows.
        kinds = sorted(kexora.accessible.find_all(None, "combo box", window="Person"),
                       key=lambda c: c.extents()[1])
        self.assertEqual([c.labels() for c in kinds], [[f"Kind {n}"] for n in range(1, 9)])
        kexora.click("Cancel", "push button", window="Person")
        kexora.wait_no_window("Person")
        kexora.click("Close", "push button", window="Phone Book")
        kexora.wait_no_window("Phone Book")
        panel.click(PHONE_KEY, CALL_LOG_LAYOUT)
        wait_until(lambda: panel.window().height == panel.size(PHONE_LAYOUT)[1],
                   what="the phone's layout again")

        mailbox = kexora.open_mailbox_window()
        self.shot("mailbox-window", mailbox)
        self.assert_named(kexora, mailbox)
        # The folder tree says its folders.
        self.assertTrue(kexora.accessible.find_all("Drafts", "table cell",
                                                   window=re.escape(mailbox.title)))

        kexora.keys_to(mailbox, "ctrl+n")
        viewer = kexora.wait_window("Text")
        kexora.control("Subject:", "text", window=re.escape(viewer.title))
        self.shot("new-message", viewer)
        self.assert_named(kexora, viewer)
        # The header's fields are named by their labels.
        for field in ("From:", "To:", "Parts:"):
            named = [c for c in kexora.accessible.find_all(field, window=re.escape(viewer.title))
                     if c.role != "label"]
            self.assertTrue(named, f"no field named {field!r}")

        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
