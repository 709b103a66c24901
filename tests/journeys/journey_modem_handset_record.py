"""A greeting recorded through the telephone handset on the modem's own jack, with no call: on
the Options sheet's Mailboxes page the user clicks Record..., chooses the telephone handset in
the Record Sound dialog and clicks Record; the modem takes its handset while the line stays on
hook, what the handset's microphone picks up is recorded, and the key the user then presses on
the handset ends the recording by itself. Play plays the take on the handset's earpiece, which
hears the words spoken. Each journey runs with the modems in full and in half duplex."""

import array
import os

import kxjourney
from kxjourney import modem, panel, tones, wait_until
from kxjourney.exerciser import show_page
from kxjourney.modem import modemsim

OPTIONS = "Options"
DIALOG = "Record Sound"
HANDSET = "Telephone handset"
SPEECH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                      "prompts", "0002.wav")


def raw_samples(path):
    samples = array.array("h")
    if os.path.exists(path):
        with open(path, "rb") as f:
            samples.frombytes(f.read())
    return list(samples)


class ModemHandsetRecord(modem.ModemJourney):
    def record_on_the_handset(self, duplex):
        pair = self.modem_pair(duplex)
        kexora = self.modem_kexora(pair)
        speech = modemsim.read_prompt(SPEECH)
        # The user speaks a moment after the click, then presses a key on the handset.
        mouth = os.path.join(pair.dir, "mouth.raw")
        with open(mouth, "wb") as f:
            array.array("h", tones.silence(0.5) + speech + tones.silence(0.5) +
                        tones.keyed("#", on_ms=200) + tones.silence(2)).tofile(f)
        earpiece = os.path.join(pair.dir, "earpiece.raw")
        pair.command(f"handset a speak {mouth}")
        pair.command(f"handset a listen {earpiece}")

        kexora.press_panel_key(panel.OPTIONS, panel.PHONE_LAYOUT)
        kexora.wait_window(OPTIONS)
        show_page(kexora, "Mailboxes", OPTIONS)
        record = [b for b in kexora.accessible.find_all("Record...", "push button", OPTIONS)
                  if b.enabled]
        self.assertTrue(record, "no greeting's Record... button to click")
        kexora.desktop.click(*record[0].centre())
        dialog = kexora.wait_window(DIALOG)
        device = kexora.control("Computer microphone and speakers", "combo box", window=DIALOG)
        kexora.desktop.key("alt+d")
        wait_until(lambda: device.focused, what="Alt+D to reach the device")
        kexora.desktop.key("Down")
        wait_until(lambda: device.name == HANDSET, what="the handset chosen",
                   explain=lambda: device.name)
        self.shot(f"record-sound-handset-{duplex}", dialog)

        kexora.click("Record", "push button", window=DIALOG)
        wait_until(lambda: pair.status("a")["mode"] == "record", what="the handset recording",
                   explain=pair.read_log)
        self.assertEqual(pair.status("a")["device"], "2")
        self.assertEqual(pair.status("a")["line"], "idle")
        # The key on the handset ends the take: Play is there without a click on Stop.
        play = kexora.control("Play", "push button", window=DIALOG)
        wait_until(lambda: play.enabled, timeout=60, what="the key to end the recording",
                   explain=pair.read_log)
        self.assertFalse(kexora.control("Stop", "push button", window=DIALOG).enabled)
        wait_until(lambda: pair.status("a")["device"] == "0", what="the handset given back")
        self.shot(f"record-sound-recorded-{duplex}", dialog)

        kexora.desktop.click(*play.centre())
        wait_until(lambda: pair.status("a")["mode"] == "play", what="the take played",
                   explain=pair.read_log)
        wait_until(lambda: play.enabled and pair.status("a")["device"] == "0", timeout=60,
                   what="the take played to its end", explain=pair.read_log)
        heard = raw_samples(earpiece)
        self.assertGreater(modemsim.best_match(heard, speech), 0.9, pair.read_log()[-3000:])
        # The key that ended it is no part of the take.
        self.assertEqual(modemsim.touch_tones(heard), "")

        kexora.click("Cancel", "push button", window=DIALOG)
        kexora.wait_no_window(DIALOG)
        kexora.click("Cancel", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_a_greeting_recorded_and_played_on_a_full_duplex_modems_handset(self):
        self.record_on_the_handset("full")

    def test_a_greeting_recorded_and_played_on_a_half_duplex_modems_handset(self):
        self.record_on_the_handset("half")


if __name__ == "__main__":
    kxjourney.main()
