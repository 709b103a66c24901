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
from kxjourney import sip, wait_until

OPTIONS = "Options"
SHEET = "Mailbox Properties.*"
OUTBOX = 2
PAGE_SUBJECT = "Pager notice"


class SipBusyRetry(sip.SipJourney):
    def retype(self, kexora, label, text):
        field = kexora.click(label, "text", window=SHEET)
        self.desktop.key("ctrl+a")
        self.desktop.type_text(text)
        wait_until(lambda: field.text() == text, what=f"'{text}' typed at {label}")

    def page_the_owner_at(self, kexora, number):
        """Options > Mailboxes > Properties: the pager's number and a page for every voice
        message, a minute between retries."""
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window(OPTIONS)
        own = kexora.click("Your number:", "text", window=OPTIONS)
        self.desktop.type_text(sip.NUMBERS[sip.USER])
        wait_until(lambda: own.text() == sip.NUMBERS[sip.USER], what="the own number typed")
        kxjourney.show_page(kexora, "Mailboxes", OPTIONS)
        kexora.click("Properties...", "push button", window=OPTIONS)
        sheet = kexora.wait_window(SHEET)
        kxjourney.show_page(kexora, "Pager", SHEET)
        # The number's field is a telephone-number picture (country, area code, number): Home
        # and two Tabs reach the number's section, whose second place the caret then stands on
        # with a three-digit area code; Left moves it to the first.
        field = kexora.click("Pager number:", "text", window=SHEET)
        self.desktop.key("Home", "Tab", "Tab", "Left")
        self.desktop.type_text(number)
        shown = f"{number[:3]}-{number[3:]}"
        wait_until(lambda: field.text().endswith(shown), what=f"{shown} typed as the pager's",
                   explain=field.text)
        if not kexora.control("Voice messages", "check box", window=SHEET).checked:
            kexora.choose("Voice messages", window=SHEET)
        self.shot("sip-pager-page", sheet)
        kxjourney.show_page(kexora, "Fax", SHEET)
        if not kexora.control("Try again later", "check box", window=SHEET).checked:
            kexora.choose("Try again later", window=SHEET)
        self.retype(kexora, "Minutes between retries:", "1")
        self.shot("sip-retry-fax-page", sheet)
        kexora.click("OK", "push button", window=SHEET)
        kexora.wait_no_window(SHEET)
        kexora.click("OK", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)

    def pages_waiting(self, kexora):
        return [m for m in kexora.folder(0, OUTBOX) or [] if m["subject"] == PAGE_SUBJECT]

    def test_a_busy_telephone_gets_the_page_at_the_next_attempt(self):
        kexora = self.sip_kexora()
        self.page_the_owner_at(kexora, sip.NUMBERS[sip.CALLER_USER])

        telephone = self.start_caller(sip.write_caller_sound(
            os.path.join(self.scratch, "message.wav")), answer_mode="manual")
        telephone.wait_finished()
        # The page for the new message calls baresip, which is busy.
        wait_until(lambda: telephone.log().count("Incoming call from") >= 1, timeout=150,
                   what="the page to call baresip", explain=kexora.error_log)
        telephone.command("/hangup")
        wait_until(lambda: "486 Rejected" in telephone.log(), what="baresip to refuse the call",
                   explain=telephone.log)
        wait_until(lambda: self.pages_waiting(kexora), timeout=30,
                   what="the page to wait in the Outbox for its next attempt",
                   explain=lambda: kexora.folder(0, OUTBOX))
        self.assertIn("The pager call did not go through.", kexora.error_log())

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
