"""On a SIP line a person is called from the panel's own phone-book list at the SIP address kept
in their e-mail entry: the person chosen in the list, their e-mail entry chosen from the panel's
menu of their entries, the list's Dial key dials the address as written, and baresip answers.
The person's phone entry is a number nobody has, so that only the e-mail entry reaches it."""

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

    def test_an_e_mail_entrys_address_is_dialled_from_the_panels_list(self):
        address = f"{sip.CALLER_USER}@{self.registrar.address}"

        def person(kexora):
            kexora.probe("person", "Carol", "Caller", "phone", "Mobile", "5550177",
                         "email", "SIP", address)

        kexora = self.sip_kexora(before_start=person)
        panel = Panel(kexora)
        sound = sip.write_samples(os.path.join(self.scratch, "answer.wav"), sip.voice(60))
        telephone = self.start_caller(sound, answer_mode="auto", dial=None)
        telephone.wait_registered()

        panel.click(PHONE_BOOK_KEY)
        book = kexora.control("Phone book", "list", window=PANEL_TITLE)
        wait_until(lambda: book.extents()[2] > 0, what="the phone-book layout's list shown")
        x, y, width, _ = panel.place(PERSON_LIST, PHONE_BOOK_LAYOUT)
        self.desktop.click(x + width // 3, y + 8)
        wait_until(lambda: "Mobile" in self.labels(kexora), what="the person's phone entry shown",
                   explain=lambda: str(self.labels(kexora)))
        # The panel's menu of the person's other entries offers the e-mail entry by its label.
        panel.click(ENTRIES_MENU_KEY, PHONE_BOOK_LAYOUT)
        x, y, width, _ = panel.place(ENTRIES_MENU_KEY, PHONE_BOOK_LAYOUT)
        wait_until(lambda: panel.is_light(x + width + 4, y + 4, 40, 14),
                   what="the menu of the person's entries beside its key")
        self.shot("phone-book-entries-menu")
        # Its one entry: the phone entry shown already is no choice.
        self.desktop.key("Down", "Return")
        wait_until(lambda: address in self.labels(kexora),
                   what="the e-mail entry's address shown as written",
                   explain=lambda: str(self.labels(kexora)))
        self.shot("phone-book-e-mail-entry", panel.window())
        panel.click(LIST_DIAL_KEY, PHONE_BOOK_LAYOUT)
        wait_until(lambda: "Call established" in telephone.log(), timeout=60,
                   what="baresip to answer the e-mail entry's address", explain=telephone.log)
        self.assertRegex(telephone.log(), rf"answering call .* from sip:{sip.USER}@")
        wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL) == "red",
                   what="the call key red to hang up",
                   explain=lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL))
        self.assertIn(address, self.labels(kexora))
        self.shot("panel-phone-book-address-call", panel.window())
        panel.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(lambda: "session closed" in telephone.log(), timeout=30,
                   what="baresip to hear the hang-up", explain=telephone.log)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
