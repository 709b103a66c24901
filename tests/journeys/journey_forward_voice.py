"""Forwarding a voice message with a typed note: the forward waits in Drafts with the note and
the sound, and the note is there when it opens again. The voice message's own window holds its
bars and nothing more, each control named."""

import os
import re

import kxjourney

HERE = os.path.dirname(os.path.abspath(__file__))
VOICE = os.path.join(HERE, "..", "..", "resources", "prompts", "0010.wav")
DRAFTS = 6
NOTE = "Please call her back about the delivery."
TEXT_PART = 0x80200000
SOUND_PART = 0x80020000


class ForwardVoice(kxjourney.Journey):
    def test_forward_with_a_note(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        call = kexora.line("call", "--number", "5550106", "--name", "Gina Hall", "--listen", "8",
                           "--play", VOICE, "--listen", "0", timeout=300)
        self.assertEqual(call.returncode, 0, call.stderr)
        mailbox = kexora.open_mailbox_window()
        message = kexora.message_cell(mailbox, r"\d+ sec")
        message = max((c for c in kexora.message_cells(mailbox)
                       if c.extents()[1] < message.extents()[1]),
                      key=lambda c: c.extents()[1])
        before = set(w.id for w in kexora.windows())
        kexora.click_cell(mailbox, message, double=True)
        kxjourney.wait_until(lambda: [w for w in kexora.windows() if w.id not in before],
                             what="the voice message's viewer")
        viewer = [w for w in kexora.windows() if w.id not in before][0]
        title = re.escape(viewer.title)
        kexora.control("Play", "push button", window=title)
        self.shot("voice-message", viewer)
        # No empty area below the header's fields: the status bar follows them.
        frame = next(c for c in kexora.accessible.root().children()
                     if re.fullmatch(title, c.name))
        _, top, _, height = frame.extents()
        bottom = max(y + h for c in frame.walk(showing_only=True)
                     if c.role not in ("status bar", "label") and c.extents() != frame.extents()
                     for _, y, _, h in [c.extents()] if h > 0)
        self.assertLess(top + height - bottom, 60,
                        f"{frame.extents()}: an empty area below the controls ending at {bottom}")
        self.assertEqual(kexora.accessible.nameless(title), [])
        viewers = set(w.id for w in kexora.windows())
        kexora.click("Message", "menu item", window=re.escape(viewer.title))
        kexora.click("Forward", "menu item", window=re.escape(viewer.title))
        kxjourney.wait_until(lambda: [w for w in kexora.windows(r".*\[Text\]|Text")
                                      if w.id not in viewers], what="the forward's editor")
        forward = [w for w in kexora.windows(r".*\[Text\]|Text") if w.id not in viewers][0]
        fields = kexora.accessible.find_all(None, "text", window=re.escape(forward.title))
        editor = max(fields, key=lambda f: f.extents()[2] * f.extents()[3])
        self.desktop.click(*editor.centre())
        self.desktop.type_text(NOTE)
        kxjourney.wait_until(lambda: NOTE in kexora.editor_text(forward), what="the note typed")
        self.shot("forward-with-note", forward)
        kexora.close_by_keys(forward)
        kxjourney.wait_until(lambda: not [w for w in kexora.windows() if w.id == forward.id],
                             what="the forward closed")

        drafts = kexora.folder(0, DRAFTS) or []
        self.assertEqual(len(drafts), 1)
        self.assertEqual(sorted(p["type"] for p in drafts[0]["parts"]),
                         sorted([TEXT_PART, SOUND_PART]))
        kexora.click_cell(mailbox, kexora.folder_cell(mailbox, "Drafts"))
        kexora.click_cell(mailbox, kexora.message_cell(mailbox, "Text"), double=True)
        reopened = kexora.wait_window(r".*\[Text\]|Text")
        kxjourney.wait_until(lambda: NOTE in kexora.editor_text(reopened),
                             what="the note in the forward again",
                             explain=lambda: kexora.editor_text(reopened))
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
