"""The answering machine as a caller and its owner use it by telephone: a caller leaves a
message; the owner keys 0 over the greeting and the code, hears the message, deletes it and
records a new greeting that ends with '#'; the next caller hears the owner's greeting, and no
touch tone in it. Each voice has a pitch of its own (kxjourney.phone): 'C' the caller's message,
'D' the owner's greeting."""

import os

import kxjourney
from kxjourney.phone import call, heard, start_with_code, voice_heard, write_voice

INBOX, DELETED = 1, 7
CODE = "2468"


class AnsweringMachineByPhone(kxjourney.Journey):
    def test_owner_by_phone(self):
        kexora, _, owner = start_with_code(self, "answering", CODE)
        message = os.path.join(self.workdir, "message.wav")
        greeting = os.path.join(self.workdir, "greeting.wav")
        owner_heard = os.path.join(self.workdir, "owner-heard.wav")
        next_heard = os.path.join(self.workdir, "next-heard.wav")
        write_voice(message, 3, "C")
        write_voice(greeting, 3, "D")

        # The caller speaks after the beep and hangs up.
        call(kexora, 8, message, 2)
        kxjourney.wait_until(lambda: len(kexora.folder(owner, INBOX) or []) == 1,
                             what="the caller's message in the Inbox")

        # 0 over the greeting, the code; 1 plays the new messages: the announcement, the message
        # (its 'C' heard) and the keys that may follow; 4 deletes it; then settings, greeting,
        # record: the new greeting, ended with '#'.
        owner_call = call(kexora, "0", 3, CODE + "#", 4, "1", 25, "4", 4, "3", 3, "1", 3, "2",
                          7, greeting, "#", 4, record=owner_heard)
        self.assertTrue(voice_heard(owner_heard, "C"), owner_call.stdout)
        self.assertEqual(kexora.folder(owner, INBOX), [])
        self.assertEqual(len(kexora.folder(owner, DELETED) or []), 1)

        # The next caller hears the owner's greeting ('D') and no '#'.
        next_call = call(kexora, 10, record=next_heard)
        self.assertTrue(voice_heard(next_heard, "D"), next_call.stdout)
        self.assertNotIn("#", heard(next_call), next_call.stdout)
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
