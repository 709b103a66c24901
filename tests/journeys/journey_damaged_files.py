"""Files found damaged at start: the user is told in a box which file and what happens to it; a
damaged system mailbox is kept aside and made anew, a damaged configuration is left as it is and
the program ends; SIGTERM closes such a box and ends the program cleanly."""

import glob
import os

import kxjourney


class DamagedFiles(kxjourney.Journey):
    def configured(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        kexora.wait_window(".*Kexora")
        self.assertEqual(kexora.terminate(), 0)
        return kexora.root

    def test_a_damaged_system_mailbox_is_kept_aside_and_made_anew(self):
        root = self.configured()
        record = os.path.join(root, "data", "00000000.mbx", "00000000.mbx")
        with open(record, "wb") as f:
            f.write(b"\x07\x00 not a mailbox")

        kexora = self.start_kexora(root=root)
        box = kexora.control(r"The file of the system mailbox is damaged(.|\n)*", "label")
        self.assertIn(record + ".damaged", box.name)
        self.shot("system-mailbox-damaged")
        kexora.click("OK", "push button")
        kexora.wait_window(".*Kexora")
        with open(record + ".damaged", "rb") as f:
            self.assertEqual(f.read(), b"\x07\x00 not a mailbox")
        self.assertEqual([m["id"] for m in kexora.mailboxes()], [0])
        self.assertEqual(kexora.terminate(), 0)

    def test_a_damaged_configuration_is_named_left_alone_and_sigterm_ends_the_box(self):
        root = self.configured()
        hive = os.path.join(root, "config", "user-registry.db")
        for stale in glob.glob(hive + "-*"):
            os.remove(stale)
        damaged = b"SQLite format 3\x00" + bytes(range(256)) * 16
        with open(hive, "wb") as f:
            f.write(damaged)

        kexora = self.start_kexora(root=root, wait_running=False)
        box = kexora.control(r"Kexora cannot open its configuration file(.|\n)*", "label")
        self.assertIn(hive, box.name)
        self.shot("configuration-damaged")
        kexora.process.terminate()
        status = kexora.wait_exit()
        self.assertGreaterEqual(status, 0, "ended by a signal, not by itself")
        with open(hive, "rb") as f:
            self.assertEqual(f.read(), damaged)


if __name__ == "__main__":
    kxjourney.main()
