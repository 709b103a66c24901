"""linphone's console client (linphonec, Debian's linphone-cli) as a far end of the journeys: a
SIP stack of another make than baresip (belle-sip), registered at the journey's registrar as the
account "caller", bound to 127.0.0.1 alone, its sound from and to files. Its configuration is
written afresh for each start (it rewrites the file when it ends), in a folder of its own that is
also its HOME."""

import os
import re
import subprocess

from .sip import CALLER_USER, free_port, read_text, stop
from .wait import wait_until

CALLER_PASSWORD = "caller-secret"

RC = """[sip]
sip_port={sip_port}
sip_tcp_port=0
sip_tls_port=0
bind_address=127.0.0.1
ipv6=0
guess_hostname=0
supported=replaces, outbound
inc_timeout=120

[rtp]
bind_address=127.0.0.1
audio_rtp_port={rtp_port}-{rtp_last}
video_rtp_port={video_port}-{video_last}

[proxy_0]
reg_proxy=<sip:{registrar}>
reg_identity="Linphone Caller" <sip:{user}@{registrar}>
reg_expires=600
reg_sendregister=1
publish=0

[auth_info_0]
username={user}
passwd={password}
domain=127.0.0.1

[video]
capture=0
display=0
"""


class Linphone:
    """linphonec in folder, registered at the registrar as user. Commands go to its console
    (`command`), what it prints is `log()`."""

    def __init__(self, folder, registrar, user=CALLER_USER, password=CALLER_PASSWORD):
        self.folder = folder
        # Its database of calls and messages goes there; it does not make the folder itself.
        os.makedirs(os.path.join(folder, ".local", "share", "linphone"), exist_ok=True)
        self.registrar = registrar
        rtp = free_port()
        video = free_port()
        self._rc = os.path.join(folder, "linphonerc")
        with open(self._rc, "w") as out:
            out.write(RC.format(sip_port=free_port(), rtp_port=rtp, rtp_last=rtp + 1,
                                video_port=video, video_last=video + 1,
                                registrar=registrar.address, user=user, password=password))
        self._log_path = os.path.join(folder, "linphonec.log")
        # Its own log on (-d) shows the calls' and the registration's states.
        with open(self._log_path, "ab") as log:
            self.process = subprocess.Popen(
                ["stdbuf", "-oL", "linphonec", "-d", "1", "-c", self._rc], stdin=subprocess.PIPE, stdout=log,
                stderr=subprocess.STDOUT, cwd=folder, env={**os.environ, "HOME": folder})

    def log(self):
        return read_text(self._log_path)

    def command(self, text):
        """A line typed at its console ("call sip:...", "terminate")."""
        self.process.stdin.write(text.encode() + b"\n")
        self.process.stdin.flush()

    def wait_registered(self):
        wait_until(lambda: "to [LinphoneRegistrationOk]" in self.log(),
                   timeout=60, what="linphonec to register",
                   explain=lambda: self.log() + self.registrar.log()[-3000:])

    def wait_for(self, pattern, what, timeout=60):
        """Until its console shows the regular expression."""
        wait_until(lambda: re.search(pattern, self.log()), timeout=timeout, what=what,
                   explain=self.log)

    def stop(self):
        if self.process.poll() is None:
            try:
                self.command("quit")
                self.process.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                pass
        stop(self.process)
