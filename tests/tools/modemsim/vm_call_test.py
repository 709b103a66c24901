"""mgetty-voice's vm on both simulated modems: one dials the other, plays a spoken message and
sends touch tones; the other answers by taking the line and records. The recording must hold the
message and the digits, in each sample format both ends may choose, in each duplex mode and with
the vendor dialect on the answering side."""

import concurrent.futures
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import modemsim  # noqa: E402

PROMPT = os.path.join(os.path.dirname(__file__), "../../../resources/prompts/0002.wav")

CALLER_SCRIPT = """#!/bin/sh
receive() { read -r INPUT <&$VOICE_INPUT; echo "$INPUT"; }
send() { echo "$1" >&$VOICE_OUTPUT; kill -PIPE $VOICE_PID; }
expect() { receive; [ "$INPUT" = "$1" ] || { echo "expected $1"; exit 1; }; }
expect "HELLO SHELL"
send "HELLO VOICE PROGRAM"
expect READY
send "DIAL 202"
expect DIALING
expect READY
send "PLAY $1"
expect PLAYING
expect READY
send "DTMF 159#"
expect DTMFING
expect READY
send "GOODBYE"
expect "GOODBYE SHELL"
echo "caller done"
"""

# (name, simulator options, the caller's file format, the recorder's, the recorder's extra
# configuration)
CASES = [
    ("16-bit to 8-bit, full duplex", ["--duplex", "full"], 12, 8, ""),
    ("8-bit to 16-bit, half duplex", ["--duplex", "half"], 8, 12, ""),
    ("mu-law to A-law", [], 10, 11, ""),
    ("A-law to mu-law, vendor dialect", ["--dialect-b", "conexant"], 11, 10,
     "forceV253 TRUE\n"),
]


def run_call(case, message):
    name, options, play, record, extra = case
    # The recorder starts at the first ring and sets its modem up for a few seconds: a ring of
    # the usual cadence comes after that, never between one of its commands and the answer.
    with modemsim.ModemPair(*options) as pair:
        work = pair.dir
        played = os.path.join(work, "message.rmd")
        modemsim.write_rmd(message, play, played, work)
        script = os.path.join(work, "caller.sh")
        with open(script, "w") as f:
            f.write(CALLER_SCRIPT)
        os.chmod(script, 0o755)
        caller = modemsim.Vm(work, "a", pair.port["a"])
        recorder = modemsim.Vm(work, "b", pair.port["b"], f"rec_compression {record}\n" + extra)
        caller.start("shell", script, played)
        try:
            pair.wait_line("b", "ringing")
            recording = os.path.join(work, "recording.rmd")
            recorder.start("record", "-L", "12", recording)
            caller.wait()
            recorder.wait()
        finally:
            caller.stop()
            recorder.stop()
        report = (f"{name}: caller said {caller.text_output()!r}\n--- simulator\n"
                  f"{pair.read_log()[-3000:]}\n--- recorder's log\n{recorder.log()[-3000:]}")
        if "caller done" not in caller.text_output():
            raise AssertionError(report)
        samples = modemsim.read_rmd(recording, work)
        return name, samples, report


class VmCallTest(unittest.TestCase):
    def test_message_and_touch_tones_reach_the_recording(self):
        message = modemsim.read_prompt(PROMPT)
        with concurrent.futures.ThreadPoolExecutor(len(CASES)) as pool:
            calls = list(pool.map(lambda c: run_call(c, message), CASES))
        for name, samples, report in calls:
            with self.subTest(name):
                self.assertEqual(modemsim.touch_tones(samples), "159#", report)
                self.assertGreater(modemsim.best_match(samples, message), 0.9, report)


if __name__ == "__main__":
    unittest.main()
