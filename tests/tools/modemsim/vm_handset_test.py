"""mgetty-voice's vm on the telephone set at the simulated modems' own jacks (the local handset):
what vm plays there reaches the set's earpiece, what the set's microphone picks up reaches vm's
recording, and the telephone line stays on hook all the while."""

import array
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import modemsim  # noqa: E402

PROMPT = os.path.join(os.path.dirname(__file__), "../../../resources/prompts/0002.wav")


def read_raw(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    return list(samples)


class VmHandsetTest(unittest.TestCase):
    def test_vm_plays_and_records_on_the_local_handset(self):
        message = modemsim.read_prompt(PROMPT)
        for duplex in ("full", "half"):
            with self.subTest(duplex), modemsim.ModemPair("--duplex", duplex) as pair:
                work = pair.dir
                played = os.path.join(work, "message.rmd")
                modemsim.write_rmd(message, 12, played, work)
                earpiece = os.path.join(work, "earpiece.raw")
                pair.command(f"handset a listen {earpiece}")
                mouth = os.path.join(work, "mouth.raw")
                with open(mouth, "wb") as f:
                    array.array("h", [0] * 4000 + message).tofile(f)
                pair.command(f"handset b speak {mouth}")
                recording = os.path.join(work, "recording.rmd")

                player = modemsim.Vm(work, "a", pair.port["a"])
                recorder = modemsim.Vm(work, "b", pair.port["b"], "rec_compression 12\n")
                player.start("play", "-H", played)
                recorder.start("record", "-H", "-L", "8", recording)
                try:
                    modemsim.wait_until(lambda: pair.status("a")["mode"] == "play",
                                        "vm to play on the handset")
                    for port in ("a", "b"):
                        self.assertEqual(pair.status(port)["line"], "idle")
                    self.assertEqual(player.wait(), 0, player.log()[-3000:])
                    recorder.wait()
                finally:
                    player.stop()
                    recorder.stop()
                report = f"--- simulator\n{pair.read_log()[-3000:]}\n--- {recorder.log()[-2000:]}"
                self.assertGreater(modemsim.best_match(read_raw(earpiece), message), 0.9, report)
                self.assertGreater(
                    modemsim.best_match(modemsim.read_rmd(recording, work), message), 0.9, report)


if __name__ == "__main__":
    unittest.main()
