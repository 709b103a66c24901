"""On a SIP line the user dials SIP addresses: the panel's Dial dialog shows each form of address
as it was typed and lets it be dialled; an address typed there reaches baresip through the
registrar, and the redial key calls it again; an address nobody has fails, and the panel's status
line says why. The call log's window lists each call under the address dialled. A person of the
phone book is called at an address kept in a phone entry or in an e-mail entry, each chosen in the
Dial dialog."""

import os

import kxjourney
from kxjourney import sip, wait_until
from kxjourney.kexora import PANEL_TITLE
from kxjourney.panel import (CALL_KEY, CALL_LOG_LAYOUT, CALL_LOG_LAYOUT_KEY, IN_CALL,
                             PHONE_LAYOUT, REDIAL_KEY, Panel)

DIAL_DIALOG_KEY = 5021
CALL_LOG_KEY = 5068


class SipAddress(sip.SipJourney):
    def labels(self, kexora, window):
        return [c.name for c in kexora.accessible.find_all(role="label", window=window)]

    def type_into_dialog(self, kexora, text):
        field = kexora.control(role="text", window="Dial")
        kexora.desktop.click(*field.centre())
        kexora.desktop.key("ctrl+a", "BackSpace")
        kexora.desktop.type_text(text)
        wait_until(lambda: field.text() == text, what=f"{text!r} typed",
                   explain=field.text)

    def shows_as_written(self, kexora, text):
        """Until the dialog shows the text as what it dials, with Dial enabled."""
        wait_until(lambda: text in self.labels(kexora, "Dial") and
                   kexora.control("Dial", "push button", window="Dial").enabled,
                   what=f"'Dials as: {text}' with Dial enabled",
                   explain=lambda: str(self.labels(kexora, "Dial")))

    def dial_in_dialog(self, kexora, panel, address):
        panel.click(DIAL_DIALOG_KEY)
        kexora.wait_window("Dial")
        self.type_into_dialog(kexora, address)
        self.shows_as_written(kexora, address)
        kexora.click("Dial", "push button", window="Dial")
        kexora.wait_no_window("Dial")

    def hang_up(self, panel, telephone, calls):
        wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL) == "red",
                   what="the call key red to hang up",
                   explain=lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL))
        panel.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(lambda: telephone.log().count("session closed") >= calls, timeout=30,
                   what="baresip to hear the hang-up", explain=telephone.log)
        wait_until(lambda: panel.call_key_colour() == "green", what="the call key green again",
                   explain=lambda: panel.call_key_colour())

    def test_sip_addresses_are_dialled_as_written_and_a_failure_is_shown(self):
        kexora = self.sip_kexora()
        panel = Panel(kexora)
        sound = sip.write_samples(os.path.join(self.scratch, "answer.wav"), sip.voice(60))
        telephone = self.start_caller(sound, answer_mode="auto", dial=None)
        telephone.wait_registered()
        registrar = self.registrar.address
        address = f"{sip.CALLER_USER}@{registrar}"

        # Every form of an address reads as typed, and each may be dialled.
        panel.click(DIAL_DIALOG_KEY)
        dialog = kexora.wait_window("Dial")
        self.assert_named(kexora, dialog)
        for typed in (sip.CALLER_USER, address, f"sip:{address}"):
            self.type_into_dialog(kexora, typed)
            self.shows_as_written(kexora, typed)
        self.shot("dial-sip-address", dialog)
        kexora.click("Cancel", "push button", window="Dial")
        kexora.wait_no_window("Dial")

        self.dial_in_dialog(kexora, panel, address)
        wait_until(lambda: telephone.log().count("Call established") == 1, timeout=60,
                   what="baresip to answer the address dialled", explain=telephone.log)
        self.assertRegex(telephone.log(), rf"answering call .* from sip:{sip.USER}@")
        # The panel's number display shows the address, not a number made of it.
        wait_until(lambda: address in self.labels(kexora, PANEL_TITLE),
                   what="the address on the panel's display",
                   explain=lambda: str(self.labels(kexora, PANEL_TITLE)))
        self.shot("panel-sip-address-call", panel.window())
        self.hang_up(panel, telephone, 1)

        panel.click(REDIAL_KEY)
        wait_until(lambda: telephone.log().count("Call established") == 2, timeout=60,
                   what="the redial key to call the address again", explain=telephone.log)
        self.hang_up(panel, telephone, 2)

        # The registrar knows nobody of that name: the call fails, and the panel says so.
        self.dial_in_dialog(kexora, panel, f"nobody@{registrar}")
        wait_until(lambda: any(name.startswith("Call failed")
                               for name in self.labels(kexora, PANEL_TITLE)),
                   timeout=60, what="the panel to show why the call failed",
                   explain=lambda: str(self.labels(kexora, PANEL_TITLE)))
        self.shot("panel-sip-address-failed", panel.window())

        # The call log's window lists the calls under the addresses dialled.
        panel.click(CALL_LOG_LAYOUT_KEY)
        wait_until(lambda: panel.window().height == panel.size(CALL_LOG_LAYOUT)[1],
                   what="the compact layout with the call log")
        panel.click(CALL_LOG_KEY, CALL_LOG_LAYOUT)
        log = kexora.wait_window("Call Log")
        cells = lambda: [c.name for c in kexora.accessible.find_all(window="Call Log")]
        wait_until(lambda: cells().count(address) == 2 and f"nobody@{registrar}" in cells(),
                   what="the calls in the call log under their addresses",
                   explain=lambda: str(cells()))
        self.shot("call-log-sip-addresses", log)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


    def choose_person(self, kexora):
        """Clicks the phone book's person in the Dial dialog; their first entry is chosen."""
        kexora.desktop.click(*kexora.control(".*Caller.*", "table cell", window="Dial").centre())
        entries = kexora.control(role="combo box", window="Dial")
        wait_until(lambda: entries.name == "Mobile", what="the person's phone entry chosen",
                   explain=lambda: entries.name)
        return entries

    def test_a_person_is_called_at_the_addresses_of_their_entries(self):
        registrar = self.registrar.address
        address = f"{sip.CALLER_USER}@{registrar}"

        def person(kexora):
            # A phone entry with the bare user name, an e-mail entry with the whole address.
            kexora.probe("person", "Carol", "Caller", "phone", "Mobile", sip.CALLER_USER,
                         "email", "SIP", address)

        kexora = self.sip_kexora(before_start=person)
        panel = Panel(kexora)
        sound = sip.write_samples(os.path.join(self.scratch, "answer.wav"), sip.voice(60))
        telephone = self.start_caller(sound, answer_mode="auto", dial=None)
        telephone.wait_registered()

        panel.click(DIAL_DIALOG_KEY)
        dialog = kexora.wait_window("Dial")
        entries = self.choose_person(kexora)
        # The phone entry's user name dials as written, with no country code before it.
        self.shows_as_written(kexora, sip.CALLER_USER)
        # The e-mail entry follows the phone entries in the list, chosen by the keyboard.
        kexora.desktop.click(*entries.centre())
        kexora.desktop.key("Escape")
        wait_until(lambda: entries.focused, what="the entry list focused")
        kexora.desktop.key("Down")
        wait_until(lambda: entries.name == "SIP", what="the e-mail entry chosen",
                   explain=lambda: entries.name)
        self.shows_as_written(kexora, address)
        self.shot("dial-person-address", dialog)
        kexora.click("Dial", "push button", window="Dial")
        kexora.wait_no_window("Dial")
        wait_until(lambda: telephone.log().count("Call established") == 1, timeout=60,
                   what="baresip to answer the e-mail entry's address", explain=telephone.log)
        # The number line shows the address, too long for it, from its start.
        wait_until(lambda: address in self.labels(kexora, PANEL_TITLE),
                   what="the address on the panel's display",
                   explain=lambda: str(self.labels(kexora, PANEL_TITLE)))
        self.shot("panel-person-address-call", panel.window())
        self.hang_up(panel, telephone, 1)

        # The phone entry's user name reaches baresip as well.
        panel.click(DIAL_DIALOG_KEY)
        kexora.wait_window("Dial")
        self.choose_person(kexora)
        self.shows_as_written(kexora, sip.CALLER_USER)
        kexora.click("Dial", "push button", window="Dial")
        kexora.wait_no_window("Dial")
        wait_until(lambda: telephone.log().count("Call established") == 2, timeout=60,
                   what="baresip to answer the phone entry's user name", explain=telephone.log)
        self.hang_up(panel, telephone, 2)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
