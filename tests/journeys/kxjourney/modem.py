"""The modem line's peers for the journeys: the simulated modem pair (tools/kexora-modemsim,
driven through tests/tools/modemsim/modemsim.py) and mgetty-voice's vm, a voice-modem client
nobody here wrote, on its far modem.

`ModemJourney` is the base of a journey over the modem line: `self.modem_pair(duplex)` starts a
pair (the exchange sends the caller ID CALLER_NAME / CALLER_NUMBER to the program's line),
`self.modem_kexora(pair)` sets up an answering machine whose line is the modem on port a,
`self.vm_caller(pair, script, ...)` runs a vm shell script on port b, and `self.far_modem(pair)`
drives port b by AT commands of the journey's own. The prompts are touch tones that name them
(kxjourney.tones), each a little way in (a second unless a journey asks more), since vm starts to
record 0.4 to 2.5 s after its previous command (its commands' pace)."""

import os
import sys

from . import tones
from .journey import Journey
from .wait import wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "modemsim"))
import modemsim  # noqa: E402

LINE = "Journey Modem"
RINGS = 2
CALLER_NAME = "Journey Caller"
CALLER_NUMBER = "5550100"

# The start of every vm shell script: the greeting of the voice shell, a dial of the program's
# line, and the helpers.
SCRIPT_START = """#!/bin/sh
receive() { read -r INPUT <&$VOICE_INPUT; echo "$INPUT"; }
send() { echo "$1" >&$VOICE_OUTPUT; kill -PIPE $VOICE_PID; }
expect() { receive; [ "$INPUT" = "$1" ] || { echo "expected $1, got $INPUT"; exit 1; }; }
run() { send "$1"; expect "$2"; expect READY; }
expect "HELLO SHELL"
send "HELLO VOICE PROGRAM"
expect READY
run "DIAL 201" DIALING
"""
SCRIPT_END = """send "GOODBYE"
expect "GOODBYE SHELL"
echo "caller done"
"""


class ModemJourney(Journey):
    def modem_pair(self, duplex, *options):
        """The pair in that duplex; options go to kexora-modemsim."""
        pair = modemsim.ModemPair("--ring-cycle-ms", "1500", "--duplex", duplex, *options,
                                  workdir=os.path.join(self.workdir, "modems"))
        self.addCleanup(pair.close)
        pair.command(f"callerid a {CALLER_NUMBER} {CALLER_NAME}")
        return pair

    def modem_kexora(self, pair, code=None, lead_seconds=1):
        """A new user's answering machine, its line the modem on port a, answering at the
        second ring, the owner's code set when one is given, each prompt lead_seconds in;
        started again over what the setup made, with the modem set up."""
        prompts = tones.write_prompts(os.path.join(self.workdir, "prompts"), greeting_seconds=3,
                                      lead_seconds=lead_seconds)
        env = {"KEXORA_PROMPT_DIR": prompts}
        first = self.start_kexora(env=env)
        first.setup(mode="answering")
        self.assertEqual(first.terminate(), 0)
        first.probe("user-string", "Modems\\" + LINE, "Port", pair.port["a"])
        first.probe("config-string", "TapiLineName", LINE)
        for setting in ("AnswerRings", "TollSaverRings"):
            first.probe("config-line-int", "1", setting, str(RINGS))
        if code:
            first.probe("mailbox-code", "0", code)
        kexora = self.start_kexora(root=first.root, env=env)
        self.wait_modem_ready(kexora, pair, 1)
        return kexora

    def wait_modem_ready(self, kexora, pair, times):
        wait_until(lambda: kexora.error_log().count(f"{LINE}: the modem is ready") >= times,
                   timeout=60, what="the modem set up", explain=pair.read_log)

    def far_modem(self, pair):
        """The far modem (port b) driven by the journey's own AT commands, in voice mode."""
        far = modemsim.AtPort(pair.port["b"])
        self.addCleanup(far.close)
        far.command("ATE0")
        far.command("AT+FCLASS=8")
        return far

    def vm_caller(self, pair, steps, *arguments, config=""):
        """Starts vm on port b with a shell script: SCRIPT_START, the steps, SCRIPT_END; the
        script's arguments are $1, $2..."""
        script = os.path.join(pair.dir, "caller.sh")
        with open(script, "w") as out:
            out.write(SCRIPT_START + steps + SCRIPT_END)
        os.chmod(script, 0o755)
        caller = modemsim.Vm(pair.dir, "b", pair.port["b"], config)
        self.addCleanup(caller.stop)
        return caller.start("shell", script, *arguments)

    def wait_caller_done(self, pair, caller):
        caller.wait()
        self.assertIn("caller done", caller.text_output(), self.explain(pair, caller))

    @staticmethod
    def explain(pair, caller):
        return (f"caller: {caller.text_output()}\n{caller.log()[-2000:]}\n"
                f"--- simulator\n{pair.read_log()[-3000:]}")

    @staticmethod
    def efax_report(pair, kexora, name):
        """What efax (its output file `name`.out), the program and the simulator said."""
        with open(os.path.join(pair.dir, name + ".out")) as f:
            return (f"--- efax\n{f.read()[-2500:]}\n--- program\n{kexora.error_log()}\n"
                    f"--- simulator\n{pair.read_log()[-2000:]}")

    def rings_before_answer(self, pair):
        log = pair.read_log()
        return log[:log.index("201 from ringing to connected")].count("modem 201 > <0d><0a>RING")
