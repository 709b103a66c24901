"""The setup wizard's line test on a voice modem: a new user whose telephone line is a modem of the
simulated pair (kexora-modemsim) chooses Test on the wizard's "Test the line" page, and the page
says what the modem is: a voice modem passes; a fax modem without voice, and a modem that does not
answer, each get the warning that says so."""

import os
import re

import kxjourney
from kxjourney import modem, wait_until
from kxjourney.kexora import Kexora
from kxjourney.modem import modemsim

WIZARD = "Kexora Setup"
PASSED = "The line works: its device handles voice and fax."
FAILED = "The test did not pass."
NO_VOICE = ("The device on this line answers, but it cannot handle voice or fax calls. Kexora "
            "needs a voice and fax modem.")
NO_RESPONSE = ("The device on this line does not answer. Check that it is switched on and "
               "connected, then test again.")

# (case, the simulator's options, a fault set before the program starts, the page's status, the
# warning shown)
CASES = [
    ("a voice modem", [], None, PASSED, None),
    ("a fax modem without voice", ["--dialect-a", "data"], None, FAILED, NO_VOICE),
    ("a modem that does not answer", [], "fault a silent", FAILED, NO_RESPONSE),
]


class ModemWizardTest(modem.ModemJourney):
    def test_the_line_test_tells_a_voice_modem_from_one_without_voice_and_a_silent_one(self):
        for number, (case, options, fault, status, warning) in enumerate(CASES):
            with self.subTest(case):
                pair = modemsim.ModemPair(*options,
                                          workdir=os.path.join(self.workdir, f"modems{number}"))
                self.addCleanup(pair.close)
                if fault:
                    pair.command(fault)
                kexora = Kexora(self.desktop, os.path.join(self.workdir, f"k{number}"))
                self._programs.append(kexora)
                kexora.probe("user-string", "Modems\\" + modem.LINE, "Port", pair.port["a"])
                kexora.probe("config-string", "TapiLineName", modem.LINE)
                kexora.start()
                self.run_line_test(kexora, status, warning, f"wizard-modem-test-{number}")
                kexora.kill()

    def run_line_test(self, kexora, status, warning, shot):
        """Next through the wizard to its line test, Test, and what the page (and a warning)
        says."""
        kexora.wait_window(WIZARD)
        for _ in range(40):
            names = {c.name for c in kexora.accessible.find_all(window=WIZARD)}
            if "Test the line" in names:
                break
            if kexora.windows("Dialing Properties"):
                kexora.click("OK", "push button", window="Dialing Properties")
                kexora.wait_no_window("Dialing Properties")
                continue
            page = frozenset(names)
            kexora.click("Next >", "push button", window=WIZARD)
            wait_until(lambda: kexora.windows("Dialing Properties") or frozenset(
                c.name for c in kexora.accessible.find_all(window=WIZARD)) != page,
                what="the wizard's next page")
        else:
            raise AssertionError("the wizard has no line test")
        kexora.click("Test", "push button", window=WIZARD)
        wait_until(lambda: kexora.accessible.find_all(re.escape(status), window=WIZARD),
                   timeout=60, what=f"the line test to say '{status}'",
                   explain=lambda: sorted({c.name for c in kexora.accessible.find_all()}))
        if warning:
            # A busy machine, or the sanitizers' build, may take its time over the box.
            wait_until(lambda: kexora.accessible.find_all(re.escape(warning)), timeout=90,
                       what="the warning",
                       explain=lambda: sorted({c.name for c in kexora.accessible.find_all()}))
            self.shot(shot)
            # The warning is a box of the wizard's own title.
            kexora.click("OK", "push button", window=WIZARD)
            wait_until(lambda: not kexora.accessible.find_all(re.escape(warning)),
                       what="the warning to close")
        else:
            self.shot(shot, kexora.wait_window(WIZARD))


if __name__ == "__main__":
    kxjourney.main()
