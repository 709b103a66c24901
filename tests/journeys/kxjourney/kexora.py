"""The real kexora as a process of the journey's, with data, configuration, runtime and home
directories of its own, and the companion programs (kexora-line, kexora-send, kexora-print and the
journey probe) pointed at the same directories."""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile

from . import panel
from .accessible import AccessibleApp
from .wait import wait_until

# The phone panel's window title.
PANEL_TITLE = "Marbek Kexora"

PROGRAMS = {
    "kexora": "KEXORA_EXE",
    "line": "KEXORA_LINE",
    "send": "KEXORA_SEND",
    "print": "KEXORA_PRINT",
    "probe": "KEXORA_JOURNEY_PROBE",
    "first-paint": "KEXORA_JOURNEY_FIRST_PAINT",
}


def program(name):
    path = os.environ.get(PROGRAMS[name])
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError(f"{PROGRAMS[name]} does not name the built {name} program")
    return path


def _copy_if_there(source, target):
    """A file of a running program may go while its folder is copied: the temporary of a save
    that has just been renamed into place, say. What is gone was not part of what it keeps."""
    try:
        shutil.copy2(source, target)
    except FileNotFoundError:
        pass


class Kexora:
    def __init__(self, desktop, root):
        self.desktop = desktop
        self.root = root
        self.env = dict(desktop.env)
        for name, sub in (("KEXORA_DATA_DIR", "data"), ("KEXORA_CONFIG_DIR", "config"),
                          ("XDG_RUNTIME_DIR", "run"), ("HOME", "home"),
                          ("XDG_CONFIG_HOME", "home/.config"),
                          ("XDG_DATA_HOME", "home/.local/share"),
                          ("XDG_CACHE_HOME", "home/.cache")):
            path = os.path.join(root, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[name] = path
        # Pages on the same paper whatever the machine's own paper says.
        self.env["PAPERSIZE"] = "letter"
        self.process = None
        self._log_path = os.path.join(root, "kexora.log")

    @property
    def data_dir(self):
        """The data folder the program is given (a journey's env may name another)."""
        return self.env["KEXORA_DATA_DIR"]

    # The program's life -----------------------------------------------------------------------

    def start(self, *arguments, wait_running=True):
        """Starts the program; unless told otherwise, waits until its start-up is over (for a
        journey that meets a box of start-up, wait_running=False)."""
        with open(self._log_path, "ab") as log:
            self.process = subprocess.Popen([program("kexora"), *arguments], env=self.env,
                                            stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        self.accessible = AccessibleApp(self.env, self.process.pid)
        if wait_running:
            wait_until(lambda: "kexora: running" in self.log() or not self.alive(),
                       what="kexora to start", explain=self.log)
            assert self.alive(), f"kexora ended at start:\n{self.log()}"
        return self

    @property
    def pid(self):
        return self.process.pid

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def log(self):
        try:
            with open(self._log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def error_log(self):
        """The error log KEXORA.ERR the program appends to."""
        try:
            with open(os.path.join(self.data_dir, "KEXORA.ERR"), encoding="utf-8",
                      errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_exit(self, timeout=60):
        wait_until(lambda: not self.alive(), timeout=timeout, what="kexora to end",
                   explain=self.log)
        return self.process.returncode

    def terminate(self, timeout=60):
        """SIGTERM, as the desktop sends at log-out; the exit status."""
        self.process.send_signal(signal.SIGTERM)
        return self.wait_exit(timeout)

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()

    def setup(self, mode="answering", mailboxes=2, phone="advanced", on_page=None):
        """Goes through the first-run setup wizard as a new user does, with the mouse: the phone
        ("advanced" or "basic"), the answer mode ("answering" machine or "voicemail" with the
        number of mailboxes given), the defaults everywhere else; on_page(names), when given,
        acts on each page (the names of its controls) before Next."""
        wizard = "Kexora Setup"
        self.wait_window(wizard)
        page = None
        for _ in range(40):
            if self.accessible.find_all("OK", "push button", window="Dialing Properties"):
                # The location is asked for once, in a dialog of its own.
                self.click("OK", "push button", window="Dialing Properties")
                self.wait_no_window("Dialing Properties")
                continue
            finish = [c for c in self.accessible.find_all("Finish", "push button", window=wizard)
                      if c.enabled]
            if finish:
                self.desktop.click(*finish[0].centre())
                self.wait_no_window(wizard)
                return
            names = {c.name for c in self.accessible.find_all(window=wizard)}
            if phone == "basic" and "Basic phone: dial and answer calls" in names:
                self.choose("Basic phone: dial and answer calls", window=wizard)
            if "Voice mail" in names and mode == "voicemail":
                self.choose("Voice mail", window=wizard)
                field = self.click("Number of mailboxes.*", "text", window=wizard)
                self.desktop.key("ctrl+a")
                self.desktop.type_text(str(mailboxes))
                wait_until(lambda: field.text() == str(mailboxes),
                           what="the number of mailboxes typed")
            if on_page:
                on_page(names)
            page = frozenset(names)
            self.click("Next >", "push button", window=wizard)
            wait_until(lambda: self.windows("Dialing Properties") or frozenset(
                c.name for c in self.accessible.find_all(window=wizard)) != page,
                what="the wizard's next page")
        raise AssertionError("the setup wizard did not come to its end")

    def choose(self, name, window=None):
        """Clicks a check box or radio button and waits until it shows checked."""
        control = self.click(name, window=window)
        wait_until(lambda: control.checked, what=f"'{name}' to be checked")
        return control

    # Its windows --------------------------------------------------------------------------------

    def windows(self, title=None):
        return self.desktop.find_windows(title, self.pid)

    def wait_window(self, title, timeout=60):
        return self.desktop.wait_window(title, self.pid, timeout)

    def wait_no_window(self, title, timeout=60):
        self.desktop.wait_no_window(title, self.pid, timeout)

    def control(self, name=None, role=None, window=None, timeout=60):
        """A control of the program found through the accessibility bus, once it shows."""
        return self.accessible.wait(name, role, window, timeout)

    def click(self, name=None, role=None, window=None):
        """A real mouse click on the middle of a control."""
        control = self.control(name, role, window)
        self.desktop.click(*control.centre())
        return control

    def press_panel_key(self, control_id, layout=panel.ANSWERING_LAYOUT):
        """A real click on a key of the skinned panel, placed by its layout; where another
        window covers the key, the panel is brought forward first."""
        window = self.wait_window(PANEL_TITLE)
        x, y, w, h = panel.key_rect(control_id, layout)
        point = (window.x + x + w // 2, window.y + y + h // 2)
        self.desktop.bring_forward(window, *point)
        self.desktop.click(*point)

    def open_mailbox_window(self, title=".* - General Delivery"):
        """The mailbox window, opened from the panel as a user does: on the phone, the answering
        machine's key first, then the answering machine's Open key."""
        if not self.windows(title):
            if not self.shows_answering_machine():
                self.press_panel_key(panel.ANSWERING_MACHINE, panel.PHONE_LAYOUT)
                wait_until(self.shows_answering_machine,
                           what="the answering machine's keys on the panel")
            self.press_panel_key(panel.OPEN_MAILBOX)
        window = self.wait_window(title)
        # A user acts on the window once it shows its folders, not the moment it is mapped.
        self.control("Inbox", "table cell", window=re.escape(window.title))
        return window

    def shows_answering_machine(self):
        # Where the answering machine has its dark Open key the phone has the light 7 key.
        window = self.wait_window(PANEL_TITLE)
        x, y, w, h = panel.key_rect(panel.OPEN_MAILBOX)
        self.desktop.bring_forward(window, window.x + x + w // 2, window.y + y + h // 2)
        pixels = self.desktop.pixels(window.x + x + w // 4, window.y + y + h // 4, w // 2, h // 2)
        return sum(pixels) / max(len(pixels), 1) < 128

    def click_cell(self, mailbox, cell, double=False):
        """A real click (or a double click) on an item of the mailbox window, the window
        brought forward first where another covers the item: a call brings the panel forward,
        a viewer opens over its mailbox window."""
        x, y = cell.centre()
        self.desktop.bring_forward(mailbox, x, y)
        (self.desktop.double_click if double else self.desktop.click)(x, y)

    def pane_cells(self, mailbox, pane, name=None):
        """The items that show now, of that name, in one of the mailbox window's trees, found
        by the tree's name ("Folders" or "Messages")."""
        trees = [c for c in self.accessible.find_all(pane, window=re.escape(mailbox.title))
                 if c.role in ("tree table", "tree", "table")]
        return [cell for tree in trees for cell in tree.find_all(name, "table cell")]

    def folder_cell(self, mailbox, name):
        """A folder's item in the mailbox window's folder tree."""
        cells = self.pane_cells(mailbox, "Folders", name)
        assert cells, f"no folder '{name}' in {mailbox.title}"
        return cells[0]

    def message_cells(self, mailbox, name=None):
        """The items of the mailbox window's message tree that show now."""
        return self.pane_cells(mailbox, "Messages", name)

    def message_cell(self, mailbox, name):
        """An item of the mailbox window's message tree, once it shows."""
        found = []
        wait_until(lambda: found.extend(self.message_cells(mailbox, name)) or found,
                   what=f"'{name}' among the messages")
        return found[0]

    def open_draft_text(self, mailbox, subject, text):
        """Opens the text part of the draft of that subject from the mailbox window's Drafts, as
        a user does (a click on the folder, a double click on the part), and waits until its
        editor shows the text; the viewer."""
        self.click_cell(mailbox, self.folder_cell(mailbox, "Drafts"))
        self.message_cell(mailbox, f".*{subject}")
        self.click_cell(mailbox, self.message_cell(mailbox, "Text"), double=True)
        viewer = self.wait_window(f"{subject}.*")
        wait_until(lambda: text in self.editor_text(viewer),
                   what="the draft's text in the editor",
                   explain=lambda: self.editor_text(viewer))
        return viewer

    def editor_text(self, viewer):
        """The text of a viewer's largest edit: its text editor's."""
        fields = self.accessible.find_all(None, "text", window=re.escape(viewer.title))
        if not fields:
            return ""
        return max(fields, key=lambda f: f.extents()[2] * f.extents()[3]).text()

    def write_message(self, viewer, subject, text):
        """Types the subject into a viewer's header and the text into its editor, with the mouse
        and the keyboard."""
        window = re.escape(viewer.title)
        fields = self.accessible.find_all(None, "text", window=window)
        editor = max(fields, key=lambda f: f.extents()[2] * f.extents()[3])
        label = self.control("Subject:", "label", window=window)
        subject_field = [f for f in fields if f is not editor
                         and abs(f.extents()[1] - label.extents()[1]) < 12][0]
        self.desktop.click(*subject_field.centre())
        self.desktop.type_text(subject)
        self.desktop.click(*editor.centre())
        self.desktop.type_text(text)
        wait_until(lambda: text in self.editor_text(viewer), what="the text typed")

    def keys_to(self, window, *keys):
        """Key chords to the window, once the window manager has made it the active one."""
        self.desktop.activate(window)
        wait_until(lambda: self.desktop.active_window_id() == int(window.id, 16),
                   what=f"'{window.title}' active for its keys", explain=self.desktop.describe)
        self.desktop.key(*keys)

    def close_by_keys(self, window):
        self.keys_to(window, "alt+F4")

    def close_by_title_bar(self, window):
        """The close button of the window's title bar, clicked."""
        self.desktop.click(*self.desktop.close_button(window))

    # The companion programs ---------------------------------------------------------------------

    def companion(self, name, *arguments, check=False, timeout=120, **kwargs):
        """Runs kexora-line, kexora-send, kexora-print or the probe to its end."""
        result = subprocess.run([program(name), *map(str, arguments)], env=self.env,
                                capture_output=True, text=True, timeout=timeout, **kwargs)
        if check and result.returncode != 0:
            raise AssertionError(f"{name} {' '.join(map(str, arguments))} ended with "
                                 f"{result.returncode}: {result.stderr}")
        return result

    def start_companion(self, name, *arguments):
        """Starts a companion program and returns the process; the caller waits for it."""
        return subprocess.Popen([program(name), *map(str, arguments)], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def line(self, *arguments, **kwargs):
        """kexora-line, the far end of the virtual line (see kexora-line --help)."""
        return self.companion("line", *arguments, **kwargs)

    def probe(self, *arguments):
        return self.companion("probe", *arguments, check=True)

    def mailboxes(self):
        """Every mailbox as the program's own loaders read it, over a copy of the program's
        directories, so that a running program is not disturbed."""
        with tempfile.TemporaryDirectory(prefix="kx-probe-") as copy:
            env = dict(self.env)
            for name in ("KEXORA_DATA_DIR", "KEXORA_CONFIG_DIR"):
                target = os.path.join(copy, name)
                shutil.copytree(self.env[name], target, copy_function=_copy_if_there)
                env[name] = target
            env["XDG_RUNTIME_DIR"] = os.path.join(copy, "run")
            os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
            env["QT_QPA_PLATFORM"] = "offscreen"
            result = subprocess.run([program("probe"), "mailboxes"], env=env,
                                    capture_output=True, text=True, timeout=120)
            if result.returncode != 0:
                raise AssertionError(f"the probe could not read the mailboxes: {result.stderr}")
            return json.loads(result.stdout)

    def folder(self, mailbox_id, folder_type):
        """The messages of one folder (1 Inbox, 2 Outbox, 3 Sent Mail, 6 Drafts, 7 Deleted)."""
        for mailbox in self.mailboxes():
            if mailbox["id"] == mailbox_id:
                for folder in mailbox.get("folders", []):
                    if folder["type"] == folder_type:
                        return folder["messages"]
        return None
