"""The owner reaches the answering machine over the modem line: mgetty-voice's vm, on the far
modem of the simulated pair, keys 0 over the greeting, hears the prompt for the code, keys the
code and '#', and hears the owner's menu; no message is left. The keys are touch tones that vm's
modem sends into the call's sound (AT+VTS)."""

import os

import kxjourney
from kxjourney import modem, tones, wait_until
from kxjourney.modem import modemsim

INBOX = 1
CODE = "2468"
# The prompts: "Please enter your access code", the owner's menu.
ENTER_CODE, OWNER_MENU = "A64", "A21"


class ModemOwnerAccess(modem.ModemJourney):
    def owner_keys_in(self, duplex):
        pair = self.modem_pair(duplex)
        # vm records up to 2.5 s after it has sent the code: each prompt comes 3 s in.
        kexora = self.modem_kexora(pair, code=CODE, lead_seconds=3)
        asked, menu = (os.path.join(pair.dir, name) for name in ("asked.rmd", "menu.rmd"))
        # The caller keys once the program listens (its modem streams the call's sound), as a
        # caller who hears the greeting begin: a key sent while the modem still takes commands
        # is heard by nobody. The script waits for the word on a pipe.
        go = os.path.join(pair.dir, "go")
        os.mkfifo(go)
        caller = self.vm_caller(pair, f'read -r GO < "$3"\nrun "DTMF 0" DTMFING\n'
                                f'run "RECORD $1" RECORDING\n'
                                f'run "DTMF {CODE}#" DTMFING\nrun "RECORD $2" RECORDING\n',
                                asked, menu, go, config="rec_max_len 4\nrec_silence_len 0\n")
        wait_until(lambda: pair.status("a").get("mode") in ("duplex", "record", "play"),
                   timeout=120, what="the program's modem to stream the call",
                   explain=lambda: self.explain(pair, caller))
        with open(go, "w") as word:
            word.write("go\n")
        self.wait_caller_done(pair, caller)
        pair.wait_line("a", "idle")
        if duplex == "full":
            # Half duplex: what the modem line plays is not carried yet; the owner's keys are
            # heard all the same, so no message is taken.
            for path, prompt in ((asked, ENTER_CODE), (menu, OWNER_MENU)):
                heard = tones.heard(modemsim.read_rmd(path, pair.dir))
                self.assertIn(prompt, heard, self.explain(pair, caller))
        self.assertEqual(kexora.folder(0, INBOX), [])
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_the_owner_keys_in_over_a_full_duplex_modem(self):
        self.owner_keys_in("full")

    def test_the_owner_keys_in_over_a_half_duplex_modem(self):
        self.owner_keys_in("half")


if __name__ == "__main__":
    kxjourney.main()
