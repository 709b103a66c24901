"""A new user's first start: the setup wizard by mouse, then the panel; the first caller is
answered as the wizard was told and leaves a message in the Inbox."""

import os

import kxjourney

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


if __name__ == "__main__":
    kxjourney.main()
