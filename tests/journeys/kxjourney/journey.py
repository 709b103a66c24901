"""The base of every journey: each test gets a desktop of its own and a place for the programs'
directories, both gone at its end (kept, with a screenshot, when the test failed)."""

import os
import shutil
import sys
import tempfile
import unittest

from .desktop import Desktop
from .kexora import Kexora


class Journey(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix=f"kx-{self.id().split('.')[-1]}-")
        self.desktop = Desktop(self.workdir)
        self.addCleanup(self._finish)
        self._programs = []

    def start_kexora(self, *arguments, root=None):
        """The real program, started with directories of its own (or those of an earlier start,
        given as root, to start it again over what it left)."""
        kexora = Kexora(self.desktop, root or os.path.join(self.workdir, f"k{len(self._programs)}"))
        self._programs.append(kexora)
        return kexora.start(*arguments)

    def shot(self, name, window=None):
        """A screenshot of the screen or of one window, kept under the build tree."""
        folder = os.path.join(os.environ.get("KX_JOURNEY_SHOTS", self.workdir),
                              type(self).__module__.replace("journey_", ""))
        return self.desktop.screenshot(os.path.join(folder, f"{name}.png"), window)

    def _failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        if result is None:
            return False
        return any(test is self for test, _ in result.errors + result.failures)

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
        self.desktop.close()
        if failed:
            sys.stderr.write(f"journey files kept in {self.workdir}\n")
        else:
            shutil.rmtree(self.workdir, ignore_errors=True)


def main():
    unittest.main(verbosity=2)
