"""Starting Kexora again while it runs brings the running one to the front, also while its setup
wizard (a modal dialog of the panel) is open and another program is in front: the second start
ends, and the wizard is the active window."""

import subprocess

import kxjourney
from kxjourney import wait_until


class SecondStart(kxjourney.Journey):
    def test_a_second_start_brings_the_open_wizard_to_the_front(self):
        kexora = self.start_kexora()
        wizard = kexora.wait_window("Kexora Setup")
        # Another program, in front.
        other = subprocess.Popen(["xmessage", "-title", "Another program", "Another program"],
                                 env=self.desktop.env)
        self.addCleanup(other.kill)
        front = self.desktop.wait_window("Another program", pid=None)
        self.desktop.activate(front)
        wait_until(lambda: self.desktop.active_window_id() == int(front.id, 16),
                   what="the other program in front", explain=self.desktop.describe)

        again = kxjourney.Kexora(self.desktop, kexora.root)
        again.start(wait_running=False)
        self.assertEqual(again.wait_exit(), 0, again.log())
        wait_until(lambda: self.desktop.active_window_id() == int(wizard.id, 16),
                   what="the wizard in front", explain=self.desktop.describe)
        self.shot("wizard-in-front")
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
