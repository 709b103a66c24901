"""The mailbox window's trees under the mouse: a click on a folder shows that folder's messages, a
click on a message describes that message in the Message Information window."""

import datetime
import os

import kxjourney

HERE = os.path.dirname(os.path.abspath(__file__))
VOICE = os.path.join(HERE, "..", "..", "resources", "prompts", "0010.wav")


class MailboxTrees(kxjourney.Journey):
    def test_clicks_act_on_the_clicked_folder_and_message(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        for number, name in (("5550101", "Ann Archer"), ("5550102", "Bob Baker")):
            call = kexora.line("call", "--number", number, "--name", name, "--listen", "8",
                               "--play", VOICE, "--listen", "0", timeout=300)
            self.assertEqual(call.returncode, 0, call.stderr)
        mailbox = kexora.open_mailbox_window()
        def message_tree():
            return sorted(kexora.message_cells(mailbox), key=lambda c: c.extents()[1])

        def message_tree_root():
            cells = message_tree()
            return cells[0].name if cells else None

        for folder in ("Drafts", "Outbox", "Inbox", "Deleted", "Drafts"):
            with self.subTest(folder=folder):
                kexora.click_cell(mailbox, kexora.folder_cell(mailbox, folder))
                kxjourney.wait_until(lambda: message_tree_root() == folder, timeout=10,
                                     what=f"the messages of {folder}",
                                     explain=lambda: f"shown: {message_tree_root()}")

        # Message Information on, then the Inbox's two messages clicked in turn.
        kexora.click_cell(mailbox, kexora.folder_cell(mailbox, "Inbox"))
        kxjourney.wait_until(lambda: message_tree_root() == "Inbox", timeout=10,
                             what="the Inbox's messages")
        kexora.keys_to(mailbox, "ctrl+i")
        kexora.control(None, "dialog", window="Message Information")
        # It opens beside the mailbox window, over none of its controls; the mailbox window,
        # a first one, is large enough to work in, and the two stand together in the middle of
        # the screen.
        information = kexora.wait_window("Message Information")
        self.assert_named(kexora, information)
        ix, iy, iw, ih = self.desktop.frame_rect(information)
        mx, my, mw, mh = self.desktop.frame_rect(mailbox)
        self.assertFalse(ix < mx + mw and mx < ix + iw and iy < my + mh and my < iy + ih,
                         "the information window covers the mailbox window")
        self.assertGreaterEqual((mailbox.width, mailbox.height), (640, 480))
        left, right = min(mx, ix), max(mx + mw, ix + iw)
        screen = (self.desktop.WIDTH, self.desktop.HEIGHT)
        for low, high, size in ((left, right, screen[0]), (my, my + mh, screen[1])):
            self.assertTrue(0 <= low and high <= size, "the windows run off the screen")
            self.assertLessEqual(abs(low - (size - high)), 40, "the windows stand off centre")

        def described():
            fields = kexora.accessible.find_all(None, "text", window="Message Information")
            return min(fields, key=lambda f: f.extents()[1]).text() if fields else None

        messages = [c for c in message_tree() if c.name.startswith("Re:")]
        self.assertEqual(len(messages), 2)
        seen = []
        for row in (0, 1, 0):
            kexora.click_cell(mailbox, messages[row])
            if len(seen) < 2:
                kxjourney.wait_until(lambda: described() in ("Ann Archer", "Bob Baker")
                                     and described() not in seen, timeout=10,
                                     what=f"message {row + 1} described",
                                     explain=lambda: f"described: {described()}")
                seen.append(described())
            else:
                kxjourney.wait_until(lambda: described() == seen[0], timeout=10,
                                     what="the first message described again",
                                     explain=lambda: f"described: {described()}")
        self.shot("mailbox-and-information")

        # The time received comes with its date: a message may have waited for days.
        label = kexora.control("Received:", "label", window="Message Information")
        fields = kexora.accessible.find_all(None, "text", window="Message Information")
        received = [f for f in fields if abs(f.extents()[1] - label.extents()[1]) < 12]
        self.assertEqual(len(received), 1)
        today = datetime.date.today()
        self.assertRegex(received[0].text(),
                         rf"\b0?{today.day}\b.*\b(\d\d)?{today.year % 100}\b.*\d:\d\d")
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
