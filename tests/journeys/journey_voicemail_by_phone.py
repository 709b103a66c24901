"""Voice mail with two mailboxes as callers and an owner use it by telephone: a caller keys a
mailbox and leaves a message; its owner calls in with the code, hears the message, forwards it to
the other mailbox, deletes it and records a new greeting that ends with '#'; the next caller for
that mailbox hears the owner's greeting, and no touch tone in it. Each voice has a pitch of its
own (kxjourney.phone): 'C' the caller's message, 'D' the owner's greeting."""

import os

import kxjourney
from kxjourney.phone import call, heard, start_with_code, voice_heard, write_voice

INBOX, DELETED = 1, 7
CODE = "2468"


class VoiceMailByPhone(kxjourney.Journey):
    def test_owner_by_phone(self):
        kexora, boxes, owner = start_with_code(self, "voicemail", CODE)
        other = [b for b in boxes if b != owner][0]
        message = os.path.join(self.workdir, "message.wav")
        greeting = os.path.join(self.workdir, "greeting.wav")
        owner_heard = os.path.join(self.workdir, "owner-heard.wav")
        next_heard = os.path.join(self.workdir, "next-heard.wav")
        write_voice(message, 3, "C")
        write_voice(greeting, 3, "D")

        # The mailbox keyed over the system's greeting, 1 for a message after the mailbox's
        # greeting, the voice, '#', and 1 keeps the message.
        call(kexora, 1, str(owner), 5, "1", 6, message, "#", 3, "1", 4)
        kxjourney.wait_until(lambda: len(kexora.folder(owner, INBOX) or []) == 1,
                             what="the caller's message in the owner's Inbox")

        # The owner: the mailbox, 0 and the code; 1 plays the new message; 2 forwards it, 2 to
        # a mailbox, the other mailbox's number; 2 the saved messages, 4 deletes it; then the
        # greeting recorded by phone, ended with '#'.
        owner_call = call(kexora, 1, str(owner), 2, "0", 4, CODE + "#", 4, "1", 25, "2", 3, "2",
                          3, str(other), 4, "2", 3, "4", 4, "3", 3, "1", 3, "2", 7, greeting,
                          "#", 4, record=owner_heard)
        self.assertTrue(voice_heard(owner_heard, "C"), owner_call.stdout)
        kxjourney.wait_until(lambda: len(kexora.folder(other, INBOX) or []) == 1,
                             what="the forwarded message in the other mailbox")
        self.assertEqual(kexora.folder(owner, INBOX), [])
        self.assertEqual(len(kexora.folder(owner, DELETED) or []), 1)

        # The next caller for the owner's mailbox hears the owner's greeting and no '#'.
        next_call = call(kexora, 1, str(owner), 8, record=next_heard)
        self.assertTrue(voice_heard(next_heard, "D"), next_call.stdout)
        self.assertNotIn("#", heard(next_call), next_call.stdout)
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
