"""A newcomer whose only telephone line is a SIP account sets it up in the setup wizard: the
telephone-line step's New SIP Account opens the account's dialog, and the account made is the
line chosen; it registers, and a call through the registrar reaches the program. Later the user
removes the account in Options > Line, and its password goes with it."""

import os

import kxjourney
from kxjourney import sip, wait_until

WIZARD = "Kexora Setup"
DIALOG = "SIP Account"
OPTIONS = "Options"


class SipWizard(sip.SipJourney):
    def type_into(self, kexora, label, value):
        field = kexora.click(label, "text", window=DIALOG)
        kexora.desktop.type_text(value)
        wait_until(lambda: field.text() == value, what=f"'{label}' typed")

    def make_account(self, kexora, names):
        if "New SIP Account..." not in names or kexora.windows(DIALOG) or self.made:
            return
        kexora.click("New SIP Account...", "push button", window=WIZARD)
        dialog = kexora.wait_window(DIALOG)
        self.type_into(kexora, "Name:", sip.ACCOUNT)
        self.type_into(kexora, "Server:", self.registrar.address)
        self.type_into(kexora, "User name:", sip.USER)
        kexora.click("Password:", "password text", window=DIALOG)
        kexora.desktop.type_text(sip.PASSWORD)
        self.shot("wizard-new-account", dialog)
        kexora.click("OK", "push button", window=DIALOG)
        kexora.wait_no_window(DIALOG)
        lines = kexora.control(role="combo box", window=WIZARD)
        wait_until(lambda: lines.name == sip.ACCOUNT, what="the new account chosen as the line",
                   explain=lambda: lines.name)
        self.shot("wizard-line-step", kexora.wait_window(WIZARD))
        self.made = True

    def test_the_wizard_makes_the_sip_account_and_options_remove_it(self):
        self.made = False
        kexora = self.start_kexora()
        kexora.setup(on_page=lambda names: self.make_account(kexora, names))
        self.assertTrue(self.made)
        sip.wait_registered(kexora, self.registrar)
        caller = self.start_caller(sip.write_caller_sound(os.path.join(self.workdir, "caller.wav")))
        wait_until(caller.established, timeout=60, what="the call to reach the program",
                   explain=caller.log)
        caller.stop()
        secret = sip.secret_path(kexora)
        self.assertTrue(os.path.exists(secret))

        # Configure shows the account registered; Remove Account asks, then deletes it.
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window(OPTIONS)
        kexora.click("Configure...", "push button", window=OPTIONS)
        dialog = kexora.wait_window(DIALOG)
        kexora.control("Registered", "label", window=DIALOG)
        self.shot("account-registered", dialog)
        kexora.click("Remove Account", "push button", window=DIALOG)
        kexora.click("Yes", "push button")
        kexora.wait_no_window(DIALOG)
        lines = kexora.control(role="combo box", window=OPTIONS)
        wait_until(lambda: lines.name != sip.ACCOUNT, what="the line list without the account",
                   explain=lambda: lines.name)
        self.assertFalse(os.path.exists(secret))
        kexora.click("Cancel", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)
        self.assertNotIn(sip.PASSWORD, kexora.error_log())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
