#!/usr/bin/python3
"""The durable-write check over a small tree of its own, compiled with the build's own flags:
each way of writing a file around CDurableFile is found where it is written, however the file
object was made; reading is not; the helper's own folder and accepted places are left alone.

    check_durable_writes_test.py BUILD_DIR"""

import json
import pathlib
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = pathlib.Path(__file__).resolve().parent.parent.parent / "tools" / "check-durable-writes"
BUILD = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build").resolve()

# Each cheat marks its line with "// found: <kind>"; lines marked "// read" must not be found.
CHEATS = """
    #include "store/Inline.h"

    #include <QFile>
    #include <QImage>
    #include <QTemporaryFile>
    #include <cstdio>
    #include <fcntl.h>
    #include <fstream>
    #include <memory>
    #include <sndfile.h>
    #include <tiffio.h>

    void Named(const QString& p)
    {
        QFile f;
        f.setFileName(p);
        f.open(QIODevice::WriteOnly); // found: QFile opened for writing
    }

    void Made(const QString& p)
    {
        auto f = std::make_unique<QFile>(p);
        f->open(QIODevice::ReadWrite | QIODevice::Truncate); // found: QFile opened for writing
    }

    void ByMode(QFile& f, QIODevice::OpenMode mode)
    {
        f.open(mode); // found: QFile opened for writing in a mode the check cannot read
    }

    void Kept(const QString& p)
    {
        QTemporaryFile t;
        t.open();
        t.setAutoRemove(false); // found: a temporary file kept
        t.rename(p);            // found: QTemporaryFile::rename
    }

    void Renamed(const QString& a, const QString& b)
    {
        QFile::rename(a, b);                                 // found: QFile::rename
        std::rename(a.toUtf8().data(), b.toUtf8().data());   // found: rename
    }

    void Libraries(const char* p, const char* mode, int flags)
    {
        TIFFOpen(p, mode);                      // found: libtiff opening for writing in a mode the check cannot read
        TIFFOpen(p, "w");                       // found: libtiff opening for writing
        SF_INFO info{};
        sf_open(p, SFM_WRITE, &info);           // found: libsndfile opening for writing
        std::fopen(p, "ab");                    // found: fopen for writing
        ::open(p, O_WRONLY | O_CREAT, 0600);    // found: open for writing
        ::open(p, flags);                       // found: open for writing in a mode the check cannot read
        std::ofstream out(p);                   // found: an output stream on a path
        QImage(1, 1, QImage::Format_RGB32).save(QString::fromUtf8(p)); // found: QImage saved to a path
    }

    void Reads(const QString& p, QIODevice& device)
    {
        QFile f(p);
        f.open(QIODevice::ReadOnly | QIODevice::Text); // read
        std::fopen("x", "rb");                         // read
        ::open("x", O_RDONLY | O_CLOEXEC);             // read
        QImage(1, 1, QImage::Format_RGB32).save(&device, "PNG"); // read
        QTemporaryFile scratch;
        scratch.open(); // read
    }
"""

INLINE = """
    #pragma once
    #include <QFile>
    inline bool Stamp(QFile& f) { return f.open(QIODevice::Append); } // found: QFile opened for writing
"""

# Only includes the header: the header's write is found through this unit all the same.
INCLUDER = """
    #include "store/Inline.h"
    int Nothing() { return 0; }
"""

HELPER = """
    #include <QFile>
    void Helper(QFile& f) { f.open(QIODevice::WriteOnly); }
"""

ACCEPTED_ONE = "windows/CAccepted.cpp"
ACCEPTED = """
    #include <QFile>
    void Stamp(const QString& a, const QString& b) { QFile::copy(a, b); }
"""


def flags():
    """The compiler and flags of one of the program's own units, for the tree's units."""
    for entry in json.loads((BUILD / "compile_commands.json").read_text()):
        if "/store/" in entry["file"] and "_autogen" not in entry["file"]:
            words, kept = entry["command"].split(), []
            skip = False
            for word in words:
                if skip:
                    skip = False
                elif word == "-o":
                    skip = True
                elif word != "-c" and not word.endswith(".cpp"):
                    kept.append(word)
            return kept
    raise AssertionError("no store unit in the build's compile_commands.json")


def expected(text):
    found = set()
    for number, line in enumerate(textwrap.dedent(text).splitlines(), 1):
        if "// found: " in line:
            found.add((number, line.split("// found: ", 1)[1].strip()))
    return found


class CheckDurableWritesTest(unittest.TestCase):
    def run_check(self, accepted):
        with tempfile.TemporaryDirectory() as scratch:
            root = pathlib.Path(scratch)
            files = {"store/CCheats.cpp": CHEATS, "store/Inline.h": INLINE,
                     "calls/CIncluder.cpp": INCLUDER, "platform/file/CHelper.cpp": HELPER,
                     ACCEPTED_ONE: ACCEPTED}
            for rel, text in files.items():
                (root / rel).parent.mkdir(parents=True, exist_ok=True)
                (root / rel).write_text(textwrap.dedent(text))
            (root / "tools").mkdir()
            (root / "tools" / "durable-writes-accepted.txt").write_text(accepted)
            build = root / "build"
            build.mkdir()
            database = [{"directory": str(build), "file": str(root / rel),
                         "command": " ".join([*flags(), "-I", str(root), "-c", str(root / rel)])}
                        for rel in files if rel.endswith(".cpp")]
            (build / "compile_commands.json").write_text(json.dumps(database))
            result = subprocess.run([str(CHECK), "--root", str(root), "--build", str(build)],
                                    capture_output=True, text=True, timeout=240)
            return result

    def test_every_cheat_is_found_at_its_line_and_no_read(self):
        result = self.run_check(f"{ACCEPTED_ONE}: QFile::copy -- a test's reason\n")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        found = {}
        for line in result.stdout.splitlines():
            place = re.match(r"(.+?):(\d+): (.+?): save through", line)
            self.assertTrue(place, line)
            found.setdefault(place[1], set()).add((int(place[2]), place[3]))
        self.assertEqual(found.get("store/CCheats.cpp"), expected(CHEATS))
        self.assertEqual(found.get("store/Inline.h"), expected(INLINE))
        self.assertEqual(set(found), {"store/CCheats.cpp", "store/Inline.h"}, result.stdout)

    def test_an_accepted_place_that_is_gone_fails_the_check(self):
        result = self.run_check(f"{ACCEPTED_ONE}: QFile::copy -- a reason\n"
                                "store/CGone.cpp: QSaveFile -- a reason\n")
        self.assertIn("no longer found, remove it: store/CGone.cpp: QSaveFile", result.stdout)

    def test_an_accepted_place_needs_its_reason(self):
        result = self.run_check(f"{ACCEPTED_ONE}: QFile::copy\n")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("needs its reason", result.stderr)


if __name__ == "__main__":
    unittest.main()
