"""A busy SIP telephone makes the Outbox try again. The owner has the answering machine page them
at baresip's number for every voice message, and a minute between retries; baresip leaves a
message, and when the page calls it refuses the call (486 Busy Here). The page waits in the Outbox
for its next attempt, which comes after the minute; baresip takes that call, hears the page's
touch tones, and the page leaves the Outbox as delivered.

The retry interval is in whole minutes (one at least), and the Outbox looks at its queue once a
polling period (a minute at least): the journey sets the shortest interval in the mailbox's
properties, as a user does, and waits for the real retry."""

import os

import kxjourney
from kxjourney import pager, sip, wait_until

OUTBOX = 2
PAGE_SUBJECT = "Pager notice"


class SipBusyRetry(sip.SipJourney):
    def pages_waiting(self, kexora):
        return [m for m in kexora.folder(0, OUTBOX) or [] if m["subject"] == PAGE_SUBJECT]

    def test_a_busy_telephone_gets_the_page_at_the_next_attempt(self):
        kexora = self.sip_kexora()
        pager.page_the_owner_at(self, kexora, sip.NUMBERS[sip.USER], sip.NUMBERS[sip.CALLER_USER],
                                "sip")

        telephone = self.start_caller(sip.write_caller_sound(
            os.path.join(self.scratch, "message.wav")), answer_mode="manual")
        telephone.wait_finished()
        # The page for the new message calls baresip, which is busy.
        wait_until(lambda: telephone.log().count("Incoming call from") >= 1, timeout=150,
                   what="the page to call baresip", explain=kexora.error_log)
        telephone.command("/hangup")
        wait_until(lambda: "486 Rejected" in telephone.log(), what="baresip to refuse the call",
                   explain=telephone.log)
        # The program takes the refusal in its own time after baresip has sent it.
        wait_until(lambda: "The pager call did not go through." in kexora.error_log(),
                   timeout=30, what="the failed page in the error log", explain=kexora.error_log)
        wait_until(lambda: self.pages_waiting(kexora), timeout=30,
                   what="the page to wait in the Outbox for its next attempt",
                   explain=lambda: kexora.folder(0, OUTBOX))

        # The next attempt, after the minute between retries, is taken.
        wait_until(lambda: telephone.log().count("Incoming call from") >= 2, timeout=200,
                   what="the page to call again", explain=kexora.error_log)
        telephone.command("/accept")
        # Its first call, the message it left, was established too.
        wait_until(lambda: telephone.log().count("Call established") >= 2,
                   what="baresip to take the call", explain=telephone.log)
        wait_until(lambda: "session closed" in telephone.log().rsplit("Call established", 1)[1],
                   timeout=60, what="the page to hang up once its tones are sent",
                   explain=telephone.log)
        wait_until(lambda: not self.pages_waiting(kexora), timeout=30,
                   what="the page to leave the Outbox as delivered",
                   explain=lambda: kexora.folder(0, OUTBOX))
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
