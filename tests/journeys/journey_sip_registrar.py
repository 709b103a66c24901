"""The SIP line as a provider's registrar meets it, one that blocks an address that floods it
(kamailio's pike module): a wrong password is refused once and the user is told, on the panel and
in the error log; the right one registers; the registrar restarts and loses the registration, and
the program registers again within a minute, so that a call reaches it. The registrar never
blocks the program."""

import os

import kxjourney
from kxjourney import sip, wait_until
from kxjourney.panel import Panel

REFUSED = f"{sip.ACCOUNT}: registration refused: 401"


class SipRegistrarJourney(sip.SipJourney):
    registrar_defines = ("WITH_PIKE",)

    def test_a_refused_password_a_right_one_and_a_registrar_restart(self):
        first = self.start_kexora()
        first.setup()
        self.assertEqual(first.terminate(), 0)
        sip.configure_account(first, self.registrar, password="not-the-password")

        kexora = self.start_kexora(root=first.root)
        wait_until(lambda: REFUSED in kexora.error_log(), timeout=60,
                   what="the registration to be refused",
                   explain=lambda: kexora.error_log() + self.registrar.log())
        panel = Panel(kexora)
        self.shot("panel-registration-refused", panel.window())
        # The progress is in the program's log; the error log holds what went wrong.
        self.assertIn(f"{sip.ACCOUNT}: registering", kexora.log())
        self.assertNotIn("registering", kexora.error_log())
        self.assertEqual(kexora.terminate(), 0)

        sip.configure_account(kexora, self.registrar)
        kexora = self.start_kexora(root=first.root)
        sip.wait_registered(kexora, self.registrar)
        self.assertNotIn(f"{sip.ACCOUNT}: registered", kexora.error_log())

        # The registrar forgets every registration as it restarts; the program notices.
        said = len(kexora.log())
        self.registrar.restart()
        sip.wait_registered(kexora, self.registrar, since=said)
        caller = self.start_caller(sip.write_caller_sound(os.path.join(self.workdir, "caller.wav")))
        wait_until(caller.established, timeout=60, what="the call to reach the program",
                   explain=caller.log)
        caller.stop()
        self.assertNotIn("pike blocked", self.registrar.log())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
