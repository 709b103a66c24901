"""The base of every journey: the tests of a journey file share a desktop of their own; each test
gets a place for its programs' directories, gone at its end (kept, with a screenshot, when the
test failed)."""

import inspect
import os
import re
import shutil
import sys
import tempfile
import unittest

from .desktop import Desktop
from .faxes import fax_pages
from .kexora import Kexora
from .wait import wait_until


class Journey(unittest.TestCase):
    # One desktop for the tests of a file: the accessibility bindings stay with the first bus
    # they meet in a process. Each test has programs and directories of its own.
    @classmethod
    def setUpClass(cls):
        # Short: the program's socket paths under it must fit a Unix socket's 108 bytes.
        cls.desktop_dir = tempfile.mkdtemp(prefix="kxj-")
        cls.desktop = Desktop(cls.desktop_dir)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        shutil.rmtree(cls.desktop_dir, ignore_errors=True)

    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="t-", dir=self.desktop_dir)
        self.addCleanup(self._finish)
        self._programs = []

    def start_kexora(self, *arguments, root=None, env=None, wait_running=True):
        """The real program, started with directories of its own (or those of an earlier start,
        given as root, to start it again over what it left); env adds to its environment."""
        kexora = Kexora(self.desktop, root or os.path.join(self.workdir, f"k{len(self._programs)}"))
        kexora.env.update(env or {})
        self._programs.append(kexora)
        return kexora.start(*arguments, wait_running=wait_running)

    def send_fax(self, kexora, number, pages):
        """A fax of that many pages from kexora-line, calling from number; it must go through."""
        fax = kexora.line("call", "--fax", "--number", number, "--send-fax",
                          fax_pages(os.path.join(self.workdir, "fax.tif"), pages), timeout=300)
        self.assertEqual(fax.returncode, 0, fax.stderr)

    def assert_named(self, kexora, window):
        """Every control of the window (a desktop window) that a user reaches by Tab has a name
        a screen reader can say."""
        title = re.escape(window.title)
        wait_until(lambda: kexora.accessible.find_all(window=title), what=f"'{window.title}'")
        self.assertEqual(kexora.accessible.nameless(title), [],
                         f"controls of '{window.title}' without a name")

    def shot(self, name, window=None):
        """A screenshot of the screen or of one window, kept under the build tree."""
        journey = os.path.splitext(os.path.basename(inspect.getfile(type(self))))[0]
        folder = os.path.join(os.environ.get("KX_JOURNEY_SHOTS", self.workdir),
                              journey.replace("journey_", ""))
        return self.desktop.screenshot(os.path.join(folder, f"{name}.png"), window)

    def _failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        if result is None:
            return False
        # A failed subTest is listed under its own object, which names the test it is part of.
        return any(getattr(test, "test_case", test) is self
                   for test, _ in result.errors + result.failures)

    def _finish(self):
        failed = self._failed() or sys.exc_info()[0] is not None
        if failed:
            try:
                self.shot(f"failed-{self._testMethodName}")
            except Exception:
                pass
            for kexora in self._programs:
                sys.stderr.write(f"--- kexora log ({kexora.root}) ---\n{kexora.log()}\n")
                sys.stderr.write(f"--- error log ---\n{kexora.error_log()}\n")
        for kexora in self._programs:
            kexora.kill()
        if failed:
            kept = tempfile.mkdtemp(prefix="kxj-failed-")
            shutil.move(self.workdir, kept)
            sys.stderr.write(f"journey files kept in {kept}\n")
        else:
            shutil.rmtree(self.workdir, ignore_errors=True)


def main():
    unittest.main(verbosity=2)
