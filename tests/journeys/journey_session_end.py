"""The desktop ends the session (SIGTERM) while a fax, a voice message and a draft being written
are open: the program ends with status 0, and the mailbox keeps the draft as it was typed."""

import os

import kxjourney

HERE = os.path.dirname(os.path.abspath(__file__))
VOICE = os.path.join(HERE, "..", "..", "resources", "prompts", "0010.wav")
DRAFTS = 6
TEXT = "Call the office back before five."


class SessionEnd(kxjourney.Journey):
    def test_sigterm_with_windows_open(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        self.send_fax(kexora, "5550103", 3)
        voice = kexora.line("call", "--number", "5550104", "--name", "Fay Green", "--listen",
                            "8", "--play", VOICE, "--listen", "0", timeout=300)
        self.assertEqual(voice.returncode, 0, voice.stderr)
        mailbox = kexora.open_mailbox_window()

        # The fax part and the voice message, each in its viewer.
        pages = kexora.message_cell(mailbox, r"\d+ pages?")
        kexora.click_cell(mailbox, pages, double=True)
        kexora.wait_window(r".*\[Fax 1 - Page 1 of \d+\]")
        # The voice message is the item just above its sound part.
        sound = kexora.message_cell(mailbox, r"\d+ sec")
        voice_message = max((c for c in kexora.message_cells(mailbox)
                             if c.extents()[1] < sound.extents()[1]),
                            key=lambda c: c.extents()[1])
        before = len(kexora.windows())
        kexora.click_cell(mailbox, voice_message, double=True)
        kxjourney.wait_until(lambda: len(kexora.windows()) == before + 1,
                             what="the voice message's viewer beside the fax's")
        # A draft being written.
        kexora.keys_to(mailbox, "ctrl+n")
        draft = kexora.wait_window("Text")
        kexora.write_message(draft, "Reminder", TEXT)

        self.assertEqual(kexora.terminate(), 0, kexora.log())
        self.assertEqual([m["subject"] for m in kexora.folder(0, DRAFTS) or []], ["Reminder"])

        # Started again, the draft's text is there.
        again = self.start_kexora(root=kexora.root)
        mailbox = again.open_mailbox_window()
        again.open_draft_text(mailbox, "Reminder", TEXT)
        self.assertEqual(again.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
