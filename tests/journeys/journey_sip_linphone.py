"""linphone's console client, a SIP stack of another make than baresip, as the far end through
the registrar: it calls the running program and leaves a message, which is filed in the Inbox
with its sound under the caller's name; then the program calls it from the panel's Dial dialog
at its address, linphone answers, and the panel's hang-up ends the call at linphone's end too."""

import os

import kxjourney
from kxjourney import sip, wait_until
from kxjourney.linphone import Linphone
from kxjourney.panel import CALL_KEY, IN_CALL, PHONE_LAYOUT, Panel

INBOX = 1
SPEECH_SECONDS = 4
DIAL_DIALOG_KEY = 5021


class SipLinphone(sip.SipJourney):
    def test_linphone_leaves_a_message_and_takes_a_call_dialled_at_its_address(self):
        kexora = self.sip_kexora(rings=1)
        panel = Panel(kexora)
        phone = Linphone(os.path.join(self.scratch, "linphone"), self.registrar)
        self.addCleanup(phone.stop)
        phone.wait_registered()

        message = sip.write_caller_sound(os.path.join(self.scratch, "message.wav"),
                                         greeting_seconds=9, speech_seconds=SPEECH_SECONDS)
        phone.command("soundcard use files")
        phone.command(f"play {message}")
        phone.command(f"call sip:{sip.USER}@{self.registrar.address}")
        # The program ends the call at the caller's silence after the message.
        phone.wait_for(r"LinphoneCallReleased", "the call to end", timeout=120)
        wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1, timeout=60,
                   what="linphone's message in the Inbox", explain=kexora.log)
        kept = kexora.folder(0, INBOX)[0]
        self.assertEqual(kept["originator"], "Linphone Caller", kept)
        self.assertGreaterEqual(sum(p.get("seconds", 0) for p in kept["parts"]),
                                SPEECH_SECONDS, kept)

        phone.command("autoanswer enable")
        panel.click(DIAL_DIALOG_KEY)
        kexora.wait_window("Dial")
        field = kexora.control(role="text", window="Dial")
        self.desktop.click(*field.centre())
        self.desktop.type_text(sip.CALLER_USER)
        wait_until(lambda: field.text() == sip.CALLER_USER, what="the address typed",
                   explain=field.text)
        wait_until(lambda: kexora.control("Dial", "push button", window="Dial").enabled,
                   what="Dial enabled")
        kexora.click("Dial", "push button", window="Dial")
        kexora.wait_no_window("Dial")
        # Its second call's sound flows both ways (the first was its own, to the program).
        wait_until(lambda: phone.log().count("to LinphoneCallStreamsRunning") >= 2,
                   what="linphone to answer the program's call",
                   explain=lambda: phone.log()[-4000:])
        self.assertRegex(phone.log(), rf"From: .*<sip:{sip.USER}@")
        wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL) == "red",
                   what="the call key red to hang up",
                   explain=lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL))
        self.shot("panel-linphone-call", panel.window())
        panel.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(lambda: phone.log().count("LinphoneCallReleased") >= 2, timeout=30,
                   what="linphone to hear the hang-up", explain=lambda: phone.log()[-4000:])
        wait_until(lambda: panel.call_key_colour() == "green", what="the call key green again",
                   explain=lambda: panel.call_key_colour())
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
