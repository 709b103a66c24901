"""A new user's first start: the setup wizard by mouse, then the panel; the first caller is
answered as the wizard was told and leaves a message in the Inbox."""

import os

import kxjourney
from kxjourney import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
# A spoken sound of the program's own stands in for a caller's voice.
VOICE = os.path.join(HERE, "..", "..", "resources", "prompts", "0010.wav")
INBOX = 1


class FirstRun(kxjourney.Journey):
    def test_wizard_then_a_message_from_the_first_caller(self):
        kexora = self.start_kexora()
        self.shot("wizard-welcome", kexora.wait_window("Kexora Setup"))
        kexora.setup(mode="answering")
        self.shot("panel-after-setup", kexora.wait_window(".*Kexora"))

        call = kexora.line("call", "--number", "5550100", "--name", "Journey Caller",
                           "--listen", "8", "--play", VOICE, "--listen", "0", timeout=300)
        self.assertEqual(call.returncode, 0, call.stderr)
        self.assertIn("the system answered", call.stdout)
        kxjourney.wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1,
                             what="the caller's message in the Inbox")
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_wizard_texts(self):
        """The name typed for the computer is the owner's first name, and the greeting is named
        from the data folder, as the user finds it there."""
        kexora = self.start_kexora()
        wizard = "Kexora Setup"
        kexora.wait_window(wizard)
        seen = {}
        while "Last name:" not in seen:
            if kexora.accessible.find_all("OK", "push button", window="Dialing Properties"):
                kexora.click("OK", "push button", window="Dialing Properties")
                kexora.wait_no_window("Dialing Properties")
                continue
            fields = {c.name: c for c in kexora.accessible.find_all(None, "text", window=wizard)}
            if "Name:" in fields and "Name:" not in seen:
                self.desktop.click(*fields["Name:"].centre())
                self.desktop.type_text("Ann Archer")
                wait_until(lambda: fields["Name:"].text() == "Ann Archer", what="the name typed")
            seen.update({name: field.text() for name, field in fields.items()})
            if "Last name:" in seen:
                break
            self.assert_named(kexora, kexora.wait_window(wizard))
            page = frozenset(c.name for c in kexora.accessible.find_all(window=wizard))
            kexora.click("Next >", "push button", window=wizard)
            wait_until(lambda: kexora.windows("Dialing Properties") or frozenset(
                c.name for c in kexora.accessible.find_all(window=wizard)) != page,
                what="the wizard's next page")
        self.assertEqual(seen["Greeting file:"], "Answering Machine Greeting.wav")
        self.assertEqual(seen["First name:"], "Ann Archer")
        self.shot("wizard-owner", kexora.wait_window(wizard))
        kexora.setup(mode="answering")
        self.assertEqual(kexora.terminate(), 0)

    def test_fax_printer_page_goes_on_with_return(self):
        """Return takes the wizard's fax printer page on, as it does every page, whichever way
        the calls are answered."""
        wizard = "Kexora Setup"
        for mode in ("answering", "voicemail"):
            with self.subTest(mode=mode):
                kexora = self.start_kexora()
                pressed = []

                def on_page(names):
                    if "The fax printer" not in names:
                        return
                    self.shot(f"fax-printer-page-{mode}", kexora.wait_window(wizard))
                    shown = lambda: {c.name for c in kexora.accessible.find_all(window=wizard)}
                    # The user's choice first, by mouse: the keyboard's focus is on it.
                    kexora.choose("Make the fax printer my default printer", window=wizard)
                    self.desktop.key("Return")
                    wait_until(lambda: "The fax printer" not in shown(), timeout=20,
                               what="the page after the fax printer's, by Return")
                    pressed.append(mode)
                    # Back to it, for the wizard's walk to go on from there.
                    kexora.click("< Back", "push button", window=wizard)
                    wait_until(lambda: "The fax printer" in shown(), what="the page again")

                kexora.setup(mode=mode, mailboxes=2, on_page=on_page)
                self.assertEqual(pressed, [mode])
                self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
