"""A user reads a received fax and goes back to the phone: the fax viewer closed, then the mailbox
window, then the panel's phone key pressed. The program stays, the panel shows the phone's keys,
and it still takes a call."""

import os
import re

import kxjourney
from kxjourney import panel

HERE = os.path.dirname(os.path.abspath(__file__))
VOICE = os.path.join(HERE, "..", "..", "resources", "prompts", "0010.wav")
INBOX = 1
PHONE_KEY = 5080  # the answering machine's key that shows the phone


class PhoneKeyAfterClosing(kxjourney.Journey):
    def test_fax_viewer_then_mailbox_window_closed_then_the_phone_key(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        self.send_fax(kexora, "5550105", 1)

        mailbox = kexora.open_mailbox_window()
        kexora.click_cell(mailbox, kexora.message_cell(mailbox, "1 page"))
        self.desktop.key("Return")
        viewer = kexora.wait_window(r".*\[Fax 1 - Page 1 of 1\]")
        kexora.close_by_title_bar(viewer)
        kexora.wait_no_window(re.escape(viewer.title))
        kexora.close_by_title_bar(mailbox)
        kexora.wait_no_window(re.escape(mailbox.title))
        self.assertTrue(kexora.alive(), "closing the viewer and the mailbox window")

        kexora.press_panel_key(PHONE_KEY, panel.ANSWERING_LAYOUT)
        kxjourney.wait_until(lambda: not kexora.shows_answering_machine(),
                             what="the phone's keys on the panel")
        self.assertTrue(kexora.alive(), "the phone key after closing the windows")
        self.shot("phone-after-closing", kexora.wait_window(".*Kexora"))

        call = kexora.line("call", "--number", "5550100", "--listen", "8", "--play", VOICE,
                           "--listen", "0", timeout=300)
        self.assertEqual(call.returncode, 0, call.stderr)
        kxjourney.wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 2,
                             what="the caller's message beside the fax in the Inbox")
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
