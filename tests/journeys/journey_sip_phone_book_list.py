"""On a SIP line a person is called from the panel's own phone-book list at the SIP addresses of
their entries: a phone entry holding the SIP user's name, which the list shows as written, and
an e-mail entry holding the whole address, chosen from the panel's menu of the person's entries.
The list's Dial key dials each as written, baresip answers, and the panel's display shows it."""

import os

import kxjourney
from kxjourney import sip, wait_until
from kxjourney.kexora import PANEL_TITLE
from kxjourney.panel import CALL_KEY, IN_CALL, PHONE_LAYOUT, Panel

PHONE_BOOK_KEY = 5083
PHONE_BOOK_LAYOUT = 6200
PERSON_LIST = 5095
ENTRIES_MENU_KEY = 5094
LIST_DIAL_KEY = 5125


class SipPhoneBookList(sip.SipJourney):
    def labels(self, kexora):
        return [c.name for c in kexora.accessible.find_all(role="label", window=PANEL_TITLE)]

    def shows(self, kexora, label, number):
        """Until the list's fields show the chosen entry's label and its number or address."""
        wait_until(lambda: self.labels(kexora)[-2:] == [label, number],
                   what=f"'{label}: {number}' shown", explain=lambda: str(self.labels(kexora)))

    def dial_and_hang_up(self, kexora, panel, telephone, calls, shown):
        """The list's Dial key; baresip answers the call, the panel's display shows what was
        dialled, and the panel's hang-up ends it."""
        panel.click(LIST_DIAL_KEY, PHONE_BOOK_LAYOUT)
        wait_until(lambda: telephone.log().count("Call established") == calls, timeout=60,
                   what=f"baresip to answer {shown}", explain=telephone.log)
        wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL) == "red",
                   what="the call key red to hang up",
                   explain=lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL))
        wait_until(lambda: shown in self.labels(kexora), what=f"{shown} on the display",
                   explain=lambda: str(self.labels(kexora)))
        self.shot(f"panel-phone-book-call-{calls}", panel.window())
        panel.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(lambda: telephone.log().count("session closed") == calls, timeout=30,
                   what="baresip to hear the hang-up", explain=telephone.log)
        wait_until(lambda: panel.call_key_colour() == "green", what="the call key green again",
                   explain=lambda: panel.call_key_colour())

    def open_list(self, kexora, panel):
        panel.click(PHONE_BOOK_KEY)
        book = kexora.control("Phone book", "list", window=PANEL_TITLE)
        wait_until(lambda: book.extents()[2] > 0, what="the phone-book layout's list shown")
        x, y, width, _ = panel.place(PERSON_LIST, PHONE_BOOK_LAYOUT)
        self.desktop.click(x + width // 3, y + 8)

    def test_a_persons_sip_entries_are_dialled_from_the_panels_list(self):
        address = f"{sip.CALLER_USER}@{self.registrar.address}"

        def person(kexora):
            kexora.probe("person", "Carol", "Caller", "phone", "Mobile", sip.CALLER_USER,
                         "email", "SIP", address)

        kexora = self.sip_kexora(before_start=person)
        panel = Panel(kexora)
        sound = sip.write_samples(os.path.join(self.scratch, "answer.wav"), sip.voice(60))
        telephone = self.start_caller(sound, answer_mode="auto", dial=None)
        telephone.wait_registered()

        # The phone entry holds the SIP user's name: shown as written, not as "No number".
        self.open_list(kexora, panel)
        self.shows(kexora, "Mobile", sip.CALLER_USER)
        self.dial_and_hang_up(kexora, panel, telephone, 1, sip.CALLER_USER)

        # The panel's menu of the person's other entries offers the e-mail entry by its label.
        self.open_list(kexora, panel)
        self.shows(kexora, "Mobile", sip.CALLER_USER)
        panel.click(ENTRIES_MENU_KEY, PHONE_BOOK_LAYOUT)
        x, y, width, _ = panel.place(ENTRIES_MENU_KEY, PHONE_BOOK_LAYOUT)
        wait_until(lambda: panel.is_light(x + width + 4, y + 4, 40, 14),
                   what="the menu of the person's entries beside its key")
        self.shot("phone-book-entries-menu")
        # Its one entry: the phone entry shown already is no choice.
        self.desktop.key("Down", "Return")
        self.shows(kexora, "SIP", address)
        self.shot("phone-book-e-mail-entry", panel.window())
        self.dial_and_hang_up(kexora, panel, telephone, 2, address)
        self.assertRegex(telephone.log(), rf"answering call .* from sip:{sip.USER}@")
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
