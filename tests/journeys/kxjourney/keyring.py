"""The desktop's keyring for a journey: gnome-keyring from Debian as the secret service on the
journey's session bus, with a login keyring of its own made and unlocked with PASSWORD. While it
is locked, the programs that ask it for a secret meet its real unlock prompt (gcr-prompter, which
the bus starts on the journey's display), titled PROMPT_TITLE; a user types the password there or
dismisses it."""

import os
import subprocess

from .wait import wait_until

PASSWORD = "keyring-password"
PROMPT_TITLE = "Unlock Login Keyring"
SERVICE = "org.freedesktop.secrets"
DEFAULT_COLLECTION = "/org/freedesktop/secrets/aliases/default"


class Keyring:
    def __init__(self, desktop, folder):
        self.desktop = desktop
        home = os.path.join(folder, "keyring-home")
        os.makedirs(home, mode=0o700)
        env = dict(desktop.env)
        env.update({"HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
                    "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_RUNTIME_DIR": home})
        self._log_path = os.path.join(folder, "gnome-keyring.log")
        with open(self._log_path, "ab") as log:
            self.process = subprocess.Popen(
                ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                env=env, stdin=subprocess.PIPE, stdout=log, stderr=subprocess.STDOUT)
        # --unlock reads the login keyring's password from its standard input, to its end.
        self.process.stdin.write(PASSWORD.encode())
        self.process.stdin.close()
        wait_until(self._serves, timeout=30, what="gnome-keyring to own the secret service",
                   explain=self.log)

    def _bus(self, *arguments, destination=SERVICE):
        return subprocess.run(["dbus-send", "--session", "--print-reply",
                               f"--dest={destination}", *arguments],
                              env=self.desktop.env, capture_output=True, text=True)

    def _serves(self):
        if self.process.poll() is not None:
            raise AssertionError(f"gnome-keyring ended at start:\n{self.log()}")
        reply = self._bus("/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          f"string:{SERVICE}", destination="org.freedesktop.DBus")
        return "boolean true" in reply.stdout

    def log(self):
        try:
            with open(self._log_path, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def lock(self):
        """Locks the login keyring, as the desktop does when the screen locks."""
        reply = self._bus("/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                          f"array:objpath:{DEFAULT_COLLECTION}")
        assert reply.returncode == 0, reply.stderr
        wait_until(self.locked, what="the keyring to be locked")

    def locked(self):
        reply = self._bus(DEFAULT_COLLECTION, "org.freedesktop.DBus.Properties.Get",
                          "string:org.freedesktop.Secret.Collection", "string:Locked")
        assert reply.returncode == 0, reply.stderr
        return "boolean true" in reply.stdout

    def wait_prompt(self, timeout=60):
        """The unlock prompt, once it shows."""
        return self.desktop.wait_window(PROMPT_TITLE, timeout=timeout)

    def prompts(self):
        return self.desktop.find_windows(PROMPT_TITLE)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
