#!/usr/bin/env python3
"""The unreached-operation check over a small tree of its own: what it lists, and how the accepted
list decides the check's answer."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "unreached",
                     "check-unreached.py")

SOURCES = {
    "panel/CPanel.h": """
        #pragma once
        // Called() is named in this comment and in "Called()" strings only.
        class CPanel : public CBase
        {
        public:
            CPanel();
            void Called();
            void OnlyTests();
            void Recursive(int n);
            void ByPointer();
            void InDefault(int n = Defaulted());
            static int Defaulted();
            void Reached() override;
            void Removed() = delete;
            enum class Kind { One, Two };
            int m_n = 0;

        private:
            void Hidden();
        };
        struct CRecord
        {
            int Field() const { return 1; }
        };
    """,
    "panel/CPanel.cpp": """
        #include "panel/CPanel.h"
        CPanel::CPanel() : m_n(0) { Called(); InDefault(); }
        void CPanel::Called() { const char* s = "OnlyTests()"; }
        void CPanel::OnlyTests() {}
        void CPanel::Recursive(int n) { if (n > 0) Recursive(n - 1); }
        void CPanel::InDefault(int) { auto p = &CPanel::ByPointer; }
        int CPanel::Defaulted() { return 0; }
    """,
    "tests/panel/PanelTest.cpp": """
        void test() { CPanel p; p.OnlyTests(); p.Recursive(2); CRecord().Field(); }
    """,
}


class CheckUnreached(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        for path, text in SOURCES.items():
            full = os.path.join(self.dir.name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(textwrap.dedent(text))
        self.accepted = os.path.join(self.dir.name, "accepted.txt")

    def tearDown(self):
        self.dir.cleanup()

    def run_check(self, *args):
        return subprocess.run([sys.executable, CHECK, "--root", self.dir.name, "--accepted",
                               self.accepted, *args], capture_output=True, text=True)

    def test_lists_the_public_operations_only_tests_call(self):
        listed = self.run_check("--list")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        names = sorted(line.split()[0] for line in listed.stdout.splitlines())
        # Recursion, comments and strings are no callers; a default argument, a member pointer
        # and the program's own call are; overrides, deleted, private and constructors are
        # not operations of their own.
        self.assertEqual(names, ["CPanel::OnlyTests", "CPanel::Recursive", "CRecord::Field"])

    def test_the_accepted_list_decides(self):
        cases = [
            ("", 1),  # nothing accepted: three names fail
            ("CPanel::OnlyTests: r\nCPanel::Recursive: r\nCRecord::Field: r\n", 0),
            ("CPanel::OnlyTests: r\nCPanel::Recursive: r\nCRecord::Field:\n", 1),  # no reason
            ("CPanel::OnlyTests: r\nCPanel::Recursive: r\nCRecord::Field: r\nCPanel::Called: r\n",
             1),  # reached, so it may not stand in the list
        ]
        for accepted, code in cases:
            with self.subTest(accepted=accepted):
                with open(self.accepted, "w") as f:
                    f.write(accepted)
                self.assertEqual(self.run_check().returncode, code)


if __name__ == "__main__":
    unittest.main()
