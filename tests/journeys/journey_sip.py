"""A real telephone line: the program's SIP account registers with a registrar (kamailio) and a
SIP client nobody here wrote (baresip) calls it; the answering machine takes the caller's message,
which lands in the Inbox with the caller's name and number from the INVITE."""

import os
import subprocess

import kxjourney
from kxjourney import sip, wait_until

INBOX = 1
OPTIONS = "Options"
DIALOG = "SIP Account"
SPEECH_SECONDS = 4


class SipLine(sip.SipJourney):
    def test_a_sip_caller_hears_the_greeting_and_leaves_a_message_in_the_inbox(self):
        """The answering machine answers baresip's call through the registrar and plays its
        greeting, which baresip hears; the caller speaks after it and hangs up, and the message
        is in the Inbox under the caller's name and number from the INVITE, as long as the
        caller spoke."""
        kexora = self.sip_kexora(rings=1, env=self.tone_prompts())
        sound = sip.write_caller_sound(os.path.join(self.workdir, "caller.wav"),
                                       greeting_seconds=7, speech_seconds=SPEECH_SECONDS)
        caller = self.start_caller(sound)
        caller.wait_finished()
        wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1, timeout=120,
                   what="the caller's message in the Inbox", explain=caller.log)
        # The greeting was the first thing the caller heard.
        heard = caller.prompts_heard()
        self.assertEqual(heard[:1], ["D1"], heard)
        message = kexora.folder(0, INBOX)[0]
        self.assertEqual(message["subject"], f"{sip.CALLER_NAME} ({sip.CALLER_USER})", message)
        self.assertEqual(message["originator"], sip.CALLER_NAME, message)
        # The caller's words, with no more than the pauses before and after them.
        seconds = sum(part.get("seconds", 0) for part in message["parts"])
        self.assertGreaterEqual(seconds, SPEECH_SECONDS, message)
        self.assertLessEqual(seconds, SPEECH_SECONDS + 6, message)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def type_into(self, kexora, label, value):
        """Clicks the field of that label, types the value, and waits until the field has it."""
        field = kexora.click(label, "text", window=DIALOG)
        kexora.desktop.type_text(value)
        wait_until(lambda: field.text() == value, what=f"'{label}' typed")
        return field

    def test_an_account_set_up_in_its_dialog_takes_a_call(self):
        """The user makes the account in the Options' line page by mouse and keyboard, over TCP;
        the line registers with it, the dialog shows so, and a caller through the registrar (over
        UDP) is answered."""
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window(OPTIONS)
        number = kexora.click("Your number:", "text", window=OPTIONS)
        kexora.desktop.type_text("5550199")
        wait_until(lambda: number.text() == "5550199", what="the own number typed")

        kexora.click("New SIP Account...", "push button", window=OPTIONS)
        dialog = kexora.wait_window(DIALOG)
        kexora.control("Not set up yet", "label", window=DIALOG)
        self.type_into(kexora, "Name:", sip.ACCOUNT)
        self.type_into(kexora, "Server:", self.registrar.address)
        self.type_into(kexora, "User name:", sip.USER)
        # The password's field tells nobody what it holds, not even a screen reader; the keys
        # reach it before the next click, as X delivers them in order.
        password = kexora.click("Password:", "password text", window=DIALOG)
        kexora.desktop.type_text(sip.PASSWORD)
        self.assertNotIn(sip.PASSWORD, password.text())
        # The display name by its mnemonic, as a keyboard user reaches it.
        kexora.desktop.key("alt+d")
        display = kexora.control("Display name:", "text", window=DIALOG)
        wait_until(lambda: display.focused, what="Alt+D to reach the display name")
        kexora.desktop.type_text("Kexora Journey")
        wait_until(lambda: display.text() == "Kexora Journey", what="the display name typed")
        self.type_into(kexora, "Authentication user:", sip.USER)
        # The connection: TCP from the drop list by the keyboard, encryption only with TLS.
        srtp = kexora.control("Encrypt calls.*", "check box", window=DIALOG)
        self.assertFalse(srtp.enabled)
        kexora.desktop.key("alt+r")
        transport = kexora.control("UDP", "combo box", window=DIALOG)
        wait_until(lambda: transport.focused, what="Alt+R to reach the transport")
        kexora.desktop.key("Down")
        wait_until(lambda: transport.name == "TCP", what="TCP chosen",
                   explain=lambda: transport.name)
        # Fax goes as T.38 where the far end takes it, unless the user chooses otherwise.
        kexora.control(r"T\.38, else as sound \(G\.711\)", "combo box", window=DIALOG)
        # A port out of range is refused with a message, and nothing typed is lost.
        port = self.type_into(kexora, "Local port:", "70000")
        self.shot("account-new", dialog)
        kexora.desktop.key("Return")
        kexora.control("Please enter a port from 1 to 65535.*", "label")
        kexora.desktop.key("Return")
        wait_until(lambda: port.focused, what="the port's field, to put right")
        self.assertEqual(display.text(), "Kexora Journey")
        kexora.desktop.key("ctrl+a")
        kexora.desktop.key("BackSpace")
        wait_until(lambda: port.text() == "", what="the port cleared")
        kexora.desktop.key("Return")
        kexora.wait_no_window(DIALOG)
        # The new account is the line the page now shows; OK makes it the product line.
        kexora.click("OK", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)
        sip.wait_registered(kexora, self.registrar)

        # The password is in the account's private file alone, never in the log.
        secret = sip.secret_path(kexora)
        self.assertEqual(os.stat(secret).st_mode & 0o777, 0o600)
        with open(secret) as stored:
            self.assertEqual(stored.read(), sip.PASSWORD)
        self.assertNotIn(sip.PASSWORD, kexora.error_log())

        # Configure shows the account as stored, and its registration.
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window(OPTIONS)
        kexora.click("Configure...", "push button", window=OPTIONS)
        dialog = kexora.wait_window(DIALOG)
        kexora.control("Registered", "label", window=DIALOG)
        self.assertEqual(kexora.control("Server:", "text", window=DIALOG).text(),
                         self.registrar.address)
        kexora.control("TCP", "combo box", window=DIALOG)
        # The registration went over TCP: the program holds a connection to the registrar.
        connections = subprocess.run(["ss", "-Htnp", "state", "established", "dst",
                                      self.registrar.address], capture_output=True, text=True,
                                     check=True).stdout
        self.assertIn(f"pid={kexora.pid},", connections)
        self.shot("account-registered", dialog)
        kexora.desktop.key("Escape")
        kexora.wait_no_window(DIALOG)
        kexora.click("Cancel", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)

        caller = self.start_caller(sip.write_caller_sound(os.path.join(self.workdir, "caller.wav")))
        caller.wait_finished()
        wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1, timeout=120,
                   what="the caller's message in the Inbox", explain=caller.log)
        self.assertGreater(caller.loudest_heard(), 300)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
