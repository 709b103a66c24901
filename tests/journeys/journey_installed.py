"""A user who installed the program with `cmake --install` into their own ~/.local starts the
installed kexora with fresh directories, and nothing of the build tree is within its reach: the
setup wizard and the panel show, the panel's window is the one the installed menu entry names, a
call from the installed kexora-line leaves a message, and the user's data folder
(~/.local/share/kexora) holds none of the program's files, nor they any of the user's data."""

import os
import re
import subprocess

import kxjourney

HERE = os.path.dirname(os.path.abspath(__file__))
VOICE = os.path.join(HERE, "..", "..", "resources", "prompts", "0010.wav")
BUILD = os.environ["KX_BUILD_TREE"]
INBOX = 1


class Installed(kxjourney.Journey):
    def setUp(self):
        super().setUp()
        # The user's own directories, with the program installed into their ~/.local.
        self.user = os.path.join(self.workdir, "user")
        self.prefix = os.path.join(self.user, "home", ".local")
        installed = subprocess.run([os.environ["KX_CMAKE"], "--install", BUILD, "--strip",
                                    "--prefix", self.prefix], capture_output=True, text=True)
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        # The installed programs stand in for the built ones. kexora runs in a mount namespace of
        # its own with an empty folder over the build tree (outside root, a user namespace maps
        # the user to root for the mount).
        userns = "" if os.getuid() == 0 else "--user --map-root-user "
        wrapper = os.path.join(self.workdir, "installed-kexora")
        with open(wrapper, "w") as script:
            script.write(f"#!/bin/sh\nexec unshare {userns}--mount -- sh -c "
                         f"'mount -t tmpfs none \"$0\" && exec \"$@\"' '{BUILD}' "
                         f"'{self.prefix}/bin/kexora' \"$@\"\n")
        os.chmod(wrapper, 0o755)
        self._built = {name: os.environ.get(name) for name in
                       ("KEXORA_EXE", "KEXORA_LINE", "KEXORA_SEND", "KEXORA_PRINT")}
        self.addCleanup(self._restore_built)
        os.environ.update(KEXORA_EXE=wrapper,
                          KEXORA_LINE=os.path.join(self.prefix, "bin", "kexora-line"),
                          KEXORA_SEND=os.path.join(self.prefix, "bin", "kexora-send"),
                          KEXORA_PRINT=os.path.join(self.prefix, "bin", "kexora-print"))

    def _restore_built(self):
        for name, value in self._built.items():
            if value is not None:
                os.environ[name] = value

    def desktop_entry(self, key):
        path = os.path.join(self.prefix, "share", "applications", "kexora.desktop")
        with open(path, encoding="utf-8") as entry:
            return re.search(rf"^{key}=(.*)$", entry.read(), re.M).group(1)

    def shipped(self):
        return set(os.listdir(os.path.join(self.prefix, "share", "kexora-program")))

    def test_panel_and_a_call(self):
        shipped = self.shipped()
        self.assertIn("kexora.kxr", shipped)
        # The data folder where the user's XDG data folder puts it, as it is when nothing says
        # otherwise.
        data = os.path.join(self.prefix, "share", "kexora")
        kexora = self.start_kexora(root=self.user, env={"KEXORA_DATA_DIR": data})
        self.assertEqual(kexora.env["XDG_DATA_HOME"], os.path.join(self.prefix, "share"))
        kexora.setup(mode="answering")
        panel = kexora.wait_window(".*Kexora")
        self.shot("installed-panel", panel)
        # The task bar ties the panel to the menu entry by its window class.
        self.assertEqual(panel.wm_class.split(".")[-1], self.desktop_entry("StartupWMClass"))
        self.assertTrue(os.access(os.path.join(self.prefix, "bin", self.desktop_entry("Exec")),
                                  os.X_OK))

        call = kexora.line("call", "--number", "5550100", "--name", "Installed Caller",
                           "--listen", "8", "--play", VOICE, "--listen", "0", timeout=300)
        self.assertEqual(call.returncode, 0, call.stderr)
        self.assertIn("the system answered", call.stdout)
        kxjourney.wait_until(lambda: len(kexora.folder(0, INBOX) or []) == 1,
                             what="the caller's message in the Inbox")
        self.assertNotIn("cannot be found", kexora.log() + kexora.error_log())
        self.assertEqual(kexora.terminate(), 0)
        self.assertEqual(shipped & set(os.listdir(data)), set())
        self.assertEqual(self.shipped(), shipped)


if __name__ == "__main__":
    kxjourney.main()
