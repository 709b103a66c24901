"""Closing the mailbox window and a message's viewer, each by its title bar's close button, by
Alt+F4 and by its own menu: the window goes, the program stays and answers the next call; the
viewer opens again at the size it had."""

import os
import re

import kxjourney

HERE = os.path.dirname(os.path.abspath(__file__))
VOICE = os.path.join(HERE, "..", "..", "resources", "prompts", "0010.wav")
INBOX = 1
MAILBOX = ".* - General Delivery"


class WindowClosing(kxjourney.Journey):
    def leave_message(self, kexora, name):
        call = kexora.line("call", "--number", "5550100", "--name", name, "--listen", "8",
                           "--play", VOICE, "--listen", "0", timeout=300)
        self.assertEqual(call.returncode, 0, call.stderr)

    def close(self, kexora, window, how, menu):
        if how == "title bar":
            kexora.close_by_title_bar(window)
        elif how == "Alt+F4":
            kexora.close_by_keys(window)
        else:
            kexora.click(menu, "menu item", window=re.escape(window.title))
            kexora.click("Close", "menu item", window=re.escape(window.title))
        kexora.wait_no_window(re.escape(window.title))

    def test_windows_close_alone_and_calls_are_still_answered(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        self.leave_message(kexora, "Dana Smith")
        for how in ("title bar", "Alt+F4", "menu"):
            with self.subTest(window="mailbox", how=how):
                window = kexora.open_mailbox_window(MAILBOX)
                self.close(kexora, window, how, "Mailbox")
                self.assertTrue(kexora.alive(), f"closing the mailbox window by {how}")
        mailbox = kexora.open_mailbox_window(MAILBOX)
        self.shot("mailbox-window", mailbox)
        sizes = []
        for how in ("title bar", "Alt+F4", "menu"):
            with self.subTest(window="viewer", how=how):
                # The message is the item above its sound part.
                sound = kexora.message_cell(mailbox, r"\d+ sec")
                message = max((c for c in kexora.message_cells(mailbox)
                               if c.extents()[1] < sound.extents()[1]),
                              key=lambda c: c.extents()[1])
                before = {w.id for w in kexora.windows()}
                kexora.click_cell(mailbox, message, double=True)
                kxjourney.wait_until(lambda: [w for w in kexora.windows() if w.id not in before],
                                     what="the message's viewer")
                viewer = [w for w in kexora.windows() if w.id not in before][0]
                # It opens as large as it was left, every time.
                sizes.append((viewer.width, viewer.height))
                self.assertEqual(sizes[-1], sizes[0], "the viewer's size when it opens again")
                if how == "title bar":
                    self.shot("voice-viewer", viewer)
                self.close(kexora, viewer, how, "Message")
                self.assertTrue(kexora.alive(), f"closing the viewer by {how}")
        # The program still answers: the next caller's message arrives.
        self.leave_message(kexora, "Eve Brown")
        kxjourney.wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 2,
                             what="the second caller's message in the Inbox")
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
