"""The SIP account's password in the desktop's keyring (gnome-keyring): a locked keyring whose
unlock prompt goes unanswered or is dismissed leaves the account's dialog without the password,
which it says; OK then keeps the stored password, so the account still registers once the
keyring is unlocked."""

import os

import kxjourney
from kxjourney import sip, wait_until
from kxjourney.keyring import Keyring, PASSWORD as KEYRING_PASSWORD

OPTIONS = "Options"
DIALOG = "SIP Account"
NOTE = "The stored password could not be read from the keyring.*"
# How long the program waits for the keyring's answer, its prompt included.
KEYRING_DEADLINE_S = 60


class SipKeyring(sip.SipJourney):
    def open_account(self, kexora):
        """The account's dialog, from the Options' line page, whose line it is."""
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window(OPTIONS)
        kexora.click("Configure...", "push button", window=OPTIONS)

    def test_a_password_the_locked_keyring_keeps_from_the_dialog_is_kept(self):
        """The account's password moves from its file into the keyring at the program's start.
        With the keyring locked, the account's dialog waits for the unlock prompt: unanswered, the
        dialog opens at the deadline and the prompt stays; dismissed, the dialog opens at once.
        Either way its password field is left empty, with a note. The user changes the display
        name, unlocks the keyring from another program and presses OK: the keyring still has the
        password and the account registers with it."""
        keyring = Keyring(self.desktop, self.workdir)
        self.addCleanup(keyring.stop)
        kexora = self.sip_kexora()
        self.assertFalse(os.path.exists(sip.secret_path(kexora)),
                         "the keyring holds the password, no file")
        keyring.lock()

        # Nobody answers the prompt: the dialog opens at the deadline, and the prompt stays for
        # the user, who dismisses it later; the keyring goes on serving.
        self.open_account(kexora)
        dialog = kexora.wait_window(DIALOG, timeout=KEYRING_DEADLINE_S + 60)
        kexora.control(NOTE, "label", window=DIALOG)
        self.shot("password-unread", dialog)
        keyring.wait_prompt()
        kexora.desktop.key("Escape")
        wait_until(lambda: not keyring.prompts(), what="the prompt dismissed")
        self.assertTrue(keyring.locked())
        kexora.click("Cancel", "push button", window=DIALOG)
        kexora.wait_no_window(DIALOG)

        # Dismissed, as a user who does not know the keyring's password does.
        kexora.click("Configure...", "push button", window=OPTIONS)
        keyring.wait_prompt()
        kexora.desktop.key("Escape")
        kexora.wait_window(DIALOG)
        kexora.control(NOTE, "label", window=DIALOG)
        display = kexora.click("Display name:", "text", window=DIALOG)
        kexora.desktop.key("ctrl+a")
        kexora.desktop.type_text("Kexora Keyring")
        wait_until(lambda: display.text() == "Kexora Keyring", what="the display name typed")

        # Another program unlocks the keyring at its prompt; the keyring still has the password.
        reader = kxjourney.Output(kexora.start_companion("probe", "sip-password", sip.ACCOUNT))
        keyring.wait_prompt()
        kexora.desktop.type_text(KEYRING_PASSWORD)
        kexora.desktop.key("Return")
        self.assertEqual(reader.wait_exit(), 0, reader.text)
        self.assertEqual(reader.text.strip(), sip.PASSWORD)
        self.assertFalse(keyring.locked())

        logged = len(kexora.error_log())
        said = len(kexora.log())
        kexora.click("OK", "push button", window=DIALOG)
        kexora.wait_no_window(DIALOG)
        kexora.click("Cancel", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)
        # The lines are made again with the account as saved, and the kept password.
        sip.wait_registered(kexora, self.registrar, since=said)
        self.assertNotIn("refused", kexora.error_log()[logged:])
        self.assertEqual(kexora.probe("sip-password", sip.ACCOUNT).stdout.strip(), sip.PASSWORD)
        self.assertNotIn(sip.PASSWORD, kexora.error_log())

        self.open_account(kexora)
        kexora.wait_window(DIALOG)
        self.assertEqual(kexora.control("Display name:", "text", window=DIALOG).text(),
                         "Kexora Keyring")
        # The password is read now: no note.
        self.assertEqual(kexora.accessible.find_all(NOTE, "label", window=DIALOG), [])
        kexora.desktop.key("Escape")
        kexora.wait_no_window(DIALOG)
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
