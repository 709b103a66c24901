#!/usr/bin/env python3
"""The unreached-operation check over a small tree of its own, compiled as the build compiles
(optimised, so calls are put in line): what it lists, the cheats a check by name let through, and
how the accepted list decides the check's answer.

    check_unreached_test.py [C++ COMPILER]"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "unreached",
                     "check-unreached.py")
COMPILER = sys.argv.pop(1) if len(sys.argv) > 1 else "c++"

SOURCES = {
    "panel/CPanel.h": """
        #pragma once
        // Called() is named in this comment and in "Called()" strings only.
        class CBase
        {
        public:
            virtual ~CBase();
            virtual void Reached();
        };
        class CPanel : public CBase
        {
        public:
            CPanel();
            void Called();
            void OnlyTests();
            void OnlyBenchmarks();
            void Recursive(int n);
            void ByPointer();
            void FromItsClass();
            void InDefault(int n = Defaulted());
            static int Defaulted();
            void Reached() override;
            void Removed() = delete;
            int Close(int how); // declared, never defined
            int Count() const { return m_n; }
            int CountForTests() const { return m_n + 1; }
            enum class Kind { One, Two };
            int m_n = 0;

        private:
            void Hidden();
        };
        // Another class's Close, which the program calls.
        class CDoor
        {
        public:
            void Close();
        };
        struct CRecord
        {
            int Field() const { return 1; }
        };
        namespace kx {
        int FreeCalled(int n);
        int FreeOnlyTests();
        int FreeFromItsFile(); // its file's own code calls it, and may put it in line
        int Close(int how); // declared, never defined, beside the called CDoor::Close
        inline int FreeInLine() { return 1; }
        inline int FreeInLineOnlyTests() { return 2; }
        } // namespace kx
        int GlobalOnlyBenchmarks();
        extern "C" int kxEntry(); // a C name, which the compiler does not mangle
    """,
    "panel/CPanel.cpp": """
        #include "panel/CPanel.h"
        CBase::~CBase() {}
        void CBase::Reached() {}
        CPanel::CPanel() : m_n(0) { Called(); InDefault(); FromItsClass(); }
        void CPanel::Called() { const char* s = "OnlyTests()"; (void)s; }
        void CPanel::OnlyTests() {}
        void CPanel::OnlyBenchmarks() {}
        void CPanel::Recursive(int n) { if (n > 0) Recursive(n - 1); }
        void CPanel::FromItsClass() { m_n = 2; }
        void CPanel::InDefault(int) { auto p = &CPanel::ByPointer; (this->*p)(); }
        void CPanel::ByPointer() {}
        int CPanel::Defaulted() { return 0; }
        void CPanel::Reached() {}
        void CPanel::Hidden() {}
        void CDoor::Close() {}
        namespace kx {
        int FreeCalled(int n) { return n + FreeFromItsFile(); }
        int FreeOnlyTests() { return 3; }
        int FreeFromItsFile() { return 4; }
        } // namespace kx
        int GlobalOnlyBenchmarks() { return 5; }
        extern "C" int kxEntry() { return 6; }
    """,
    "app/main/main.cpp": """
        #include "panel/CPanel.h"
        int main()
        {
            CPanel panel;
            CDoor door;
            door.Close();
            return panel.Count() + kx::FreeCalled(1) + kx::FreeInLine() + kxEntry();
        }
    """,
    "tests/panel/PanelTest.cpp": """
        #include "panel/CPanel.h"
        void test()
        {
            CPanel p;
            p.OnlyTests();
            p.Recursive(2);
            p.Close(1);
            p.CountForTests();
            CRecord().Field();
            kx::FreeOnlyTests();
            kx::FreeInLineOnlyTests();
            kx::Close(1);
        }
    """,
    "tools/bench/PanelBench.cpp": """
        #include "panel/CPanel.h"
        void bench() { CPanel().OnlyBenchmarks(); GlobalOnlyBenchmarks(); }
    """,
}

# The build's own graph, as much of it as the check reads: the program, the static library it
# links, and a test and a benchmark that link it too.
BUILD_NINJA = """
build app/main/kexora: CXX_EXECUTABLE_LINKER__kexora_Release obj/main.o | panel/libkx_panel.a
build panel/libkx_panel.a: CXX_STATIC_LIBRARY_LINKER__kx_panel_Release obj/CPanel.o
build tests/panel/kx_panel_tests: CXX_EXECUTABLE_LINKER__kx_panel_tests_Release $
    obj/PanelTest.o | panel/libkx_panel.a
build tools/bench/kexora-bench-panel: CXX_EXECUTABLE_LINKER__kexora-bench-panel_Release $
    obj/PanelBench.o | panel/libkx_panel.a
"""

LISTED = ["CPanel::Close", "CPanel::CountForTests", "CPanel::OnlyBenchmarks", "CPanel::OnlyTests",
          "CPanel::Recursive", "CRecord::Field", "GlobalOnlyBenchmarks", "kx::Close",
          "kx::FreeInLineOnlyTests", "kx::FreeOnlyTests"]


class CheckUnreached(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.dir.name, "src")
        self.build = os.path.join(self.dir.name, "build")
        for path, text in SOURCES.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(textwrap.dedent(text))
        os.makedirs(os.path.join(self.build, "obj"))
        for path in SOURCES:
            if path.endswith(".cpp"):
                name = os.path.splitext(os.path.basename(path))[0] + ".o"
                subprocess.run([COMPILER, "-std=c++20", "-O2", "-g", "-c", "-I", self.root,
                                os.path.join(self.root, path), "-o",
                                os.path.join(self.build, "obj", name)], check=True)
        with open(os.path.join(self.build, "build.ninja"), "w") as f:
            f.write(BUILD_NINJA)
        self.accepted = os.path.join(self.dir.name, "accepted.txt")

    def tearDown(self):
        self.dir.cleanup()

    def run_check(self, *args):
        return subprocess.run([sys.executable, CHECK, "--root", self.root, "--build", self.build,
                               "--accepted", self.accepted, *args],
                              capture_output=True, text=True)

    def test_lists_the_public_operations_only_tests_and_benchmarks_call(self):
        listed = self.run_check("--list")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        names = sorted(line.split()[0] for line in listed.stdout.splitlines())
        # A member declared and never defined stays listed though another class's Close is
        # called; recursion, comments, strings, tests and benchmarks are no callers; a default
        # argument, a member pointer, the class's own code, a call put in line and the
        # program's own call are; overrides, deleted, private and constructors are not
        # operations of their own. Free functions the same: one only a test or a benchmark calls
        # is listed, in line or not, and one declared and never defined though a member of its
        # name is called; the program's calls, a C name's among them, and a call from the
        # function's own file reach them.
        self.assertEqual(names, LISTED)

    def test_the_accepted_list_decides(self):
        every = "".join(f"{name}: r\n" for name in LISTED)
        cases = [
            ("", 1),  # nothing accepted: every name fails
            (every, 0),
            (every.replace("CRecord::Field: r", "CRecord::Field:"), 1),  # no reason
            (every + "CPanel::Called: r\n", 1),  # reached, so it may not stand in the list
        ]
        for accepted, code in cases:
            with self.subTest(accepted=accepted):
                with open(self.accepted, "w") as f:
                    f.write(accepted)
                self.assertEqual(self.run_check().returncode, code)

    def test_without_a_build_it_fails(self):
        os.remove(os.path.join(self.build, "build.ninja"))
        self.assertNotEqual(self.run_check("--list").returncode, 0)


if __name__ == "__main__":
    unittest.main()
