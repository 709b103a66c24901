"""A CUPS of the journey's own: Debian's cupsd on a private socket and folder, with the standard
policies of the package's cupsd.conf, its backends, filters and helpers, and a backend folder of
its own into which the fax printer's install step puts its backend. lp, lpstat and lpadmin reach
it through CUPS_SERVER (`self.env`).

The backend finds the running program of the job's user through that user's runtime folder
(/run/user/UID) and home folder. cupsd runs in a mount namespace of its own where those two are
the folders the journey gives (`user_run`, `user_home`), so that a program started with those
folders is the one a job of the journey's user reaches, and nothing of the machine's own user is
touched."""

import os
import pwd
import re
import subprocess
import urllib.parse

from .sip import read_text, stop
from .wait import wait_until

SERVER_BIN = "/usr/lib/cups"
CONFIG = "/etc/cups/cupsd.conf"
# Lines of the package's configuration that open it to the network or the machine's own socket.
NETWORKED = re.compile(r"^\s*(Listen|Port|Browsing|BrowseLocalProtocols|WebInterface|"
                       r"IdleExitTimeout|LogLevel)\b", re.I)


class Cups:
    def __init__(self, folder, user_run, user_home):
        self.folder = folder
        for sub in ("conf", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend"):
            os.makedirs(os.path.join(folder, sub), mode=0o755, exist_ok=True)
        os.chmod(os.path.join(folder, "spool"), 0o710)
        self.server_bin = os.path.join(folder, "bin")
        # The package's programs, and a backend folder of our own beside them.
        for name in ("daemon", "filter", "notifier", "driver"):
            os.symlink(os.path.join(SERVER_BIN, name), os.path.join(self.server_bin, name))
        for name in os.listdir(os.path.join(SERVER_BIN, "backend")):
            os.symlink(os.path.join(SERVER_BIN, "backend", name),
                       os.path.join(self.server_bin, "backend", name))
        self.socket = os.path.join(folder, "cups.sock")
        conf = os.path.join(folder, "conf")
        with open(os.path.join(conf, "cupsd.conf"), "w") as out:
            out.write(f"Listen {self.socket}\nLogLevel debug\nBrowsing No\nWebInterface No\n")
            out.writelines(line for line in read_text(CONFIG).splitlines(keepends=True)
                           if not NETWORKED.match(line))
        self.error_log_path = os.path.join(folder, "log", "error_log")
        with open(os.path.join(conf, "cups-files.conf"), "w") as out:
            out.write(f"SystemGroup root\nPeerCred on\nServerRoot {conf}\n"
                      f"ServerBin {self.server_bin}\nRequestRoot {folder}/spool\n"
                      f"TempDir {folder}/spool/tmp\nCacheDir {folder}/cache\n"
                      f"StateDir {folder}/state\nErrorLog {self.error_log_path}\n"
                      f"AccessLog {folder}/log/access_log\nPageLog {folder}/log/page_log\n"
                      f"Printcap {folder}/printcap\nServerKeychain {folder}/ssl\n"
                      f"CreateSelfSignedCerts no\n")
        os.makedirs(os.path.join(conf, "ppd"), exist_ok=True)
        self.env = dict(os.environ, CUPS_SERVER=self.socket, CUPS_SERVERBIN=self.server_bin)
        # The user's runtime and home folders as the backend sees them.
        home = pwd.getpwuid(os.getuid()).pw_dir
        uid = os.getuid()
        script = ('mount -t tmpfs none /run/user && mkdir -m 0700 "/run/user/$3" && '
                  'mount --bind "$0" "/run/user/$3" && mount --bind "$1" "$2" && '
                  'shift 4 && exec "$@"')
        self._log_path = os.path.join(folder, "cupsd.out")
        with open(self._log_path, "ab") as log:
            self.process = subprocess.Popen(
                ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c", script,
                 user_run, user_home, home, str(uid), "--",
                 "cupsd", "-f", "-c", os.path.join(conf, "cupsd.conf"),
                 "-s", os.path.join(conf, "cups-files.conf")],
                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        wait_until(self._answers, timeout=30, what="cupsd to answer", explain=self.log)

    def _answers(self):
        if self.process.poll() is not None:
            raise AssertionError(f"cupsd ended at start:\n{self.log()}")
        return self.run("lpstat", "-r").stdout.startswith("scheduler is running")

    def run(self, *command, input=None):
        """A CUPS command against this server; its completed process (text)."""
        return subprocess.run(list(command), env=self.env, capture_output=True, text=True,
                              input=input, timeout=60)

    def lp(self, *arguments, input=None):
        """lp to the fax printer's queue; the job's id."""
        printed = self.run("lp", "-d", "Kexora_Fax", *arguments, input=input)
        assert printed.returncode == 0, printed.stderr
        return int(re.search(r"request id is \S+-(\d+)", printed.stdout).group(1))

    def printer_status(self):
        """What the desktop's print status shows of the queue: its state and message."""
        return self.run("lpstat", "-p", "Kexora_Fax").stdout

    def jobs(self, which="not-completed"):
        """The ids of the queue's jobs, which="not-completed" or "completed"."""
        listing = self.run("lpstat", "-W", which, "-o", "Kexora_Fax").stdout
        return [int(n) for n in re.findall(r"^Kexora_Fax-(\d+)", listing, re.M)]

    def job_attribute(self, job, name):
        """One attribute of a job as ipptool reads it from the server ("integer: 5"), or None."""
        host = urllib.parse.quote(self.socket, safe="")
        listed = self.run("ipptool", "-tv", f"ipp://{host}/jobs/{job}", "get-job-attributes.test")
        found = re.search(rf"^\s*{re.escape(name)} \((\w+)\) = (.*)$", listed.stdout, re.M)
        return f"{found.group(1)}: {found.group(2)}" if found else None

    def job_messages(self, job):
        """The error log's lines of one job, as the backend reported it."""
        return [line for line in self.error_log().splitlines() if f"[Job {job}]" in line]

    def error_log(self):
        return read_text(self.error_log_path)

    def log(self):
        return read_text(self._log_path) + self.error_log()[-4000:]

    def stop(self):
        stop(self.process)
