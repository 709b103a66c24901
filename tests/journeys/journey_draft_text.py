"""A new message in Drafts: the text typed into its editor and its subject are there when its
text is opened again."""

import kxjourney

DRAFTS = 6
TEXT = "Dear Carl, see you at noon by the station."


class DraftText(kxjourney.Journey):
    def test_typed_text_is_kept(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        mailbox = kexora.open_mailbox_window()
        kexora.keys_to(mailbox, "ctrl+n")
        viewer = kexora.wait_window("Text")
        kexora.write_message(viewer, "Lunch", TEXT)
        viewer = kexora.wait_window(".*Text.*")
        self.shot("editor-with-text", viewer)
        kexora.close_by_keys(viewer)
        kexora.wait_no_window(".*Text.*")
        kxjourney.wait_until(lambda: [m["subject"] for m in kexora.folder(0, DRAFTS) or []]
                             == ["Lunch"], what="the draft with its subject")

        # Its text part opened again from Drafts shows the text.
        self.desktop.click(*kexora.folder_cell(mailbox, "Drafts").centre())
        kexora.message_cell(mailbox, ".*Lunch")
        self.desktop.double_click(*kexora.message_cell(mailbox, "Text").centre())
        viewer = kexora.wait_window("Lunch.*")
        kxjourney.wait_until(lambda: TEXT in kexora.editor_text(viewer),
                             what="the typed text in the editor again",
                             explain=lambda: kexora.editor_text(viewer))
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
