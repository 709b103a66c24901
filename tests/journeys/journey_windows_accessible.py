"""A screen reader's user in the windows the panel opens: every control reached by Tab in the
mailbox window and in a new message's viewer has a name (the sheets and the dialogs their buttons
open are checked wherever a journey exercises them), and a list says its items."""

import re

import kxjourney
from kxjourney import wait_until


class WindowsAccessible(kxjourney.Journey):
    def assert_named(self, kexora, window):
        title = re.escape(window.title)
        wait_until(lambda: kexora.accessible.find_all(window=title), what=f"'{window.title}'")
        self.assertEqual(kexora.accessible.nameless(title), [],
                         f"controls of '{window.title}' without a name")

    def test_windows_name_their_controls(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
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
