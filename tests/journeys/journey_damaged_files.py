"""Files found damaged at start: the user is told in a box which file and what happens to it; a
damaged system mailbox is kept aside and made anew, a damaged configuration is left as it is and
the program ends; SIGTERM closes such a box and ends the program cleanly. Damage that still reads
as a smaller mailbox, or an index that names another file for it, is told and kept the same way,
never a mailbox that silently lost its messages."""

import glob
import os
import shutil

import kxjourney
from kxjourney import wait_until
from kxjourney.phone import write_voice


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

    def test_damage_that_reads_as_a_smaller_mailbox_is_told_and_the_file_kept(self):
        # Three messages on the answering machine, then the program ended.
        first = self.configured()
        kexora = self.start_kexora(root=first)
        kexora.wait_window(".*Kexora")  # the line takes calls once the panel shows
        voice = os.path.join(self.workdir, "voice.wav")
        write_voice(voice, 2, "C")
        for _ in range(3):
            result = kexora.line("--number", "5550100", "--name", "Ada", "call", "--listen", "8",
                                 "--play", voice, "--listen", "0", timeout=300)
            self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(kexora.terminate(), 0)
        self.assertEqual(len(kexora.folder(0, 1)), 3)
        record = os.path.join("data", "00000000.mbx", "00000000.mbx")
        with open(os.path.join(first, record), "rb") as f:
            original = f.read()

        def flipped(at, count):
            return lambda b: b[:at] + bytes(x ^ 0x5A for x in b[at:at + count]) + b[at + count:]

        cases = [
            # The index's entry for the system mailbox names another file: the mailbox's own
            # file, whole, must not be replaced unseen by a new one.
            ("the index names another file", os.path.join("data", "MAILBOX.IDX"),
             flipped(60, 2), original),
            # A first word that an old layout would take for the mailbox's id.
            ("the first 16 bytes", record, flipped(0, 16), None),
            # A count that ends the records early, the rest of the file after them.
            ("40 bytes from offset 200", record, flipped(200, 40), None),
        ]
        for what, damaged_file, damage, kept_bytes in cases:
            with self.subTest(what):
                root = os.path.join(self.workdir, what.replace(" ", "-"))
                for sub in ("data", "config", "home"):
                    shutil.copytree(os.path.join(first, sub), os.path.join(root, sub),
                                    symlinks=True)
                with open(os.path.join(root, damaged_file), "rb") as f:
                    damaged = damage(f.read())
                with open(os.path.join(root, damaged_file), "wb") as f:
                    f.write(damaged)
                kept_as = os.path.join(root, record) + ".damaged"

                kexora = self.start_kexora(root=root, wait_running=False)
                told = r"The file of the system mailbox is damaged(.|\n)*"
                wait_until(lambda: kexora.accessible.find_all(told, "label")
                           or "kexora: running" in kexora.log(),
                           what="the damage told or the program running", explain=kexora.log)
                if "kexora: running" in kexora.log():
                    # The damaged bytes fell where a text is kept (the messages' lengths move
                    # the layout from run to run): the file loads whole, every message there.
                    self.assertEqual(len(kexora.folder(0, 1)), 3, what)
                    self.assertEqual(kexora.terminate(), 0)
                    continue
                box = kexora.control(told, "label")
                self.assertIn(kept_as, box.name)
                self.shot("kept-" + what.replace(" ", "-"))
                kexora.click("OK", "push button")
                kexora.wait_window(".*Kexora")
                self.assertEqual(kexora.terminate(), 0)
                with open(kept_as, "rb") as f:
                    self.assertEqual(f.read(), kept_bytes or damaged)

    def test_a_damaged_configuration_is_named_left_alone_and_sigterm_ends_the_box(self):
        configured = self.configured()
        for what, damaged in (("garbage", b"SQLite format 3\x00" + bytes(range(256)) * 16),
                              ("empty", b"")):
            with self.subTest(what):
                root = os.path.join(self.workdir, "config-" + what)
                for sub in ("data", "config", "home"):
                    shutil.copytree(os.path.join(configured, sub), os.path.join(root, sub),
                                    symlinks=True)
                hive = os.path.join(root, "config", "user-registry.db")
                for stale in glob.glob(hive + "-*"):
                    os.remove(stale)
                with open(hive, "wb") as f:
                    f.write(damaged)

                kexora = self.start_kexora(root=root, wait_running=False)
                box = kexora.control(r"Kexora cannot open its configuration file(.|\n)*",
                                     "label")
                self.assertIn(hive, box.name)
                self.shot("configuration-" + what)
                kexora.process.terminate()
                status = kexora.wait_exit()
                self.assertGreaterEqual(status, 0, "ended by a signal, not by itself")
                with open(hive, "rb") as f:
                    self.assertEqual(f.read(), damaged)


if __name__ == "__main__":
    kxjourney.main()
