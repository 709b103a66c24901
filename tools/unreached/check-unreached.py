#!/usr/bin/env python3
"""Lists the public member functions and the free functions a header declares, in the program's
own folders, that nothing in the program calls: the only callers, if any, are tests, benchmarks
or companion tools.

It reads what the compiler made: the objects linked into `kexora` and the modules it loads (from
the build's build.ninja) and the symbols their code and data refer to. A member that one of them
refers to, other than from its own body, is reached. A member declared and defined nowhere is not,
whichever other class has an operation of that name. Where the objects keep no trace of a call
the sources are read by name: a member defined in line in its header (the optimiser puts the call
in line), one called through the vtable, and one defined out of line that only its own class's
code calls (the call may have been put in line within its file). Overrides are reached through
their base and are not listed. A free function goes by its namespace and name ("kx::Wait", or
"Wait" outside any namespace), by the same rules: one defined in its header is matched by name,
and one defined out of line is reached also by a call from the file that defines it.

Every name listed must stand in the accepted list (accepted.txt beside this script) with the
reason it has no caller; a listed name that is missing from it, or an accepted name that is
reached now or gone, fails the check.

usage: check-unreached.py [--root DIR] [--build DIR] [--accepted FILE] [--list]
  --build  the build directory, built (default: build/ of the root)
  --list   prints what is unreached, accepted or not, and does not fail
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_objects import ProgramSymbols  # noqa: E402

CHECKED_FOLDERS = ("app", "calls", "panel", "windows", "settings", "servers", "faxview", "store",
                   "platform", "uisupport")
SKIPPED_FOLDERS = {"tests", "tools", ".git", ".ci"}
SOURCE_SUFFIXES = (".h", ".cpp")
KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "static_cast",
    "dynamic_cast", "reinterpret_cast", "const_cast", "noexcept", "void", "int", "bool", "char",
    "unsigned", "long", "short", "double", "float", "auto", "catch", "throw", "new", "delete",
    "requires", "static_assert", "typeid", "co_await", "co_return", "alignas", "explicit",
    "operator", "template", "typename", "using", "typedef", "friend", "const", "volatile",
}
ACCESS = {"public", "protected", "private"}

TOKEN = re.compile(r"[A-Za-z_]\w*|::|\d[\w.']*|\S")


STRIPPED = re.compile(
    r"""(?P<pp>^[ \t]*\#(?:[^\n\\]|\\.)*)"""
    r"""|(?P<line>//[^\n]*)"""
    r"""|(?P<block>/\*.*?\*/)"""
    r"""|(?P<raw>R"(?P<delim>[^()\\ ]{0,16})\(.*?\)(?P=delim)")"""
    r"""|(?P<string>"(?:[^"\\\n]|\\.)*")"""
    r"""|(?P<char>'(?:[^'\\\n]|\\.)*')""",
    re.M | re.S,
)


def strip_source(text):
    """Comments, string and character literals and preprocessor lines blanked; lines kept."""

    def blank(match):
        lines = "\n" * match.group(0).count("\n")
        return '""' + lines if match.group("string") or match.group("raw") else lines

    return STRIPPED.sub(blank, text)


def tokenize(text):
    tokens = []
    line = 1
    pos = 0
    for match in TOKEN.finditer(text):
        line += text.count("\n", pos, match.start())
        pos = match.start()
        tokens.append((match.group(0), line))
    return tokens


def is_identifier(token):
    return token[0].isalpha() or token[0] == "_"


class FileScan:
    """One source file: its public member declarations (per class), the names its code uses
    (with the function each use stands in) and its declaration sites."""

    def __init__(self, path, tokens):
        self.path = path
        self.t = tokens
        self.declarations = []  # (class, name, line, has_body, virtual)
        self.free_declarations = []  # (qualified name, name, line, in_line)
        self.uses = []  # (name, owner) where owner is "Class::Name", "ns::Name" or None
        self.header_definitions = set()  # "Class::Name" defined outside its class in a header
        self.definitions = set()  # the functions this file defines, as owners
        self.namespace = []  # the namespaces around the current point; "" for an anonymous one

    # --- helpers ---------------------------------------------------------------------------

    def skip_block(self, i):
        """i at "{": the index after its matching "}"."""
        depth = 0
        while i < len(self.t):
            tok = self.t[i][0]
            if tok == "{":
                depth += 1
            elif tok == "}":
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
        return i

    def record_uses(self, start, end, owner):
        for k in range(start, end):
            tok = self.t[k][0]
            if is_identifier(tok) and tok not in KEYWORDS:
                self.uses.append((tok, owner))

    @staticmethod
    def first_paren(stmt):
        for k, (tok, _) in enumerate(stmt):
            if tok == "(":
                return k
        return -1

    @staticmethod
    def declared_name(stmt, paren):
        """The (qualifiers, name) declared before the parenthesis, or None."""
        k = paren - 1
        if k < 0 or not is_identifier(stmt[k][0]) or stmt[k][0] in KEYWORDS:
            return None
        name = stmt[k][0]
        if k > 0 and stmt[k - 1][0] == "~":
            return None
        qualifiers = []
        j = k - 1
        while j >= 1 and stmt[j][0] == "::" and is_identifier(stmt[j - 1][0]):
            qualifiers.insert(0, stmt[j - 1][0])
            j -= 2
        if any(tok == "operator" for tok, _ in stmt[max(0, j - 1):k]):
            return None
        return qualifiers, name

    # --- scopes ----------------------------------------------------------------------------

    def parse(self):
        self.parse_scope(0, None, None)

    def parse_scope(self, i, class_name, access):
        """Statements of a namespace or file (class_name None) or a class body, from i to the
        closing "}" (returned index is after it)."""
        stmt = []
        paren = 0
        while i < len(self.t):
            tok, line = self.t[i]
            if paren == 0 and tok == "}":
                return i + 1
            if tok == "(":
                paren += 1
            elif tok == ")":
                paren = max(0, paren - 1)
            if paren > 0 and tok == "{":
                # A braced initialiser inside a parameter list or an argument.
                end = self.skip_block(i)
                stmt.extend(self.t[i:end])
                i = end
                continue
            if paren == 0 and tok == ":" and class_name is not None and stmt and (
                stmt[-1][0] in ACCESS or stmt[-1][0] in ("slots", "Q_SLOTS", "signals", "Q_SIGNALS")
            ):
                label = [s for s, _ in stmt if s in ACCESS or s in ("signals", "Q_SIGNALS")]
                access = "signals" if label and label[-1] in ("signals", "Q_SIGNALS") else (
                    label[-1] if label else access)
                stmt = []
                i += 1
                continue
            if paren == 0 and tok == ";":
                self.statement(stmt, class_name, access, None)
                stmt = []
                i += 1
                continue
            if paren == 0 and tok == "{":
                i = self.block(stmt, i, class_name, access)
                stmt = []
                continue
            stmt.append((tok, line))
            i += 1
        return i

    def block(self, stmt, i, class_name, access):
        words = [s for s, _ in stmt]
        if words and words[0] == "extern":
            return self.parse_scope(i + 1, None, None)
        if words and words[0] == "namespace":
            names = [w for w in words[1:] if is_identifier(w) and w != "inline"] or [""]
            self.namespace.extend(names)
            end = self.parse_scope(i + 1, None, None)
            del self.namespace[len(self.namespace) - len(names):]
            return end
        paren = self.first_paren(stmt)
        equals = words.index("=") if "=" in words else -1
        kinds = [k for k, w in enumerate(words) if w in ("class", "struct", "union")]
        if "enum" in words and (paren < 0 or words.index("enum") < paren):
            end = self.skip_block(i)
            self.record_uses(i, end, None)
            return self.finish_declarator(end)
        if kinds and (paren < 0 or kinds[-1] > paren) and (equals < 0 or equals > kinds[-1]):
            after = words[kinds[-1] + 1:]
            names = [w for w in after if is_identifier(w) and w not in ("final", "public",
                     "private", "protected", "virtual", "alignas")]
            # The class name stands before any base list.
            if ":" in after:
                names = [w for w in after[:after.index(":")] if is_identifier(w) and w != "final"]
            name = names[-1] if names else None
            default = "private" if words[kinds[-1]] == "class" else "public"
            if name and class_name is not None:
                name = class_name + "::" + name
            end = self.parse_scope(i + 1, name, default)
            return self.finish_declarator(end)
        end = self.skip_block(i)
        if paren >= 0 and (equals < 0 or equals > paren):
            # A function definition: its body (and initialiser list) is code.
            declared = self.declared_name(stmt, paren)
            owner = None
            if declared:
                qualifiers, name = declared
                owner_class = "::".join(qualifiers) if qualifiers else class_name
                if owner_class:
                    owner = owner_class + "::" + name
                elif "" not in self.namespace:
                    owner = "::".join(self.namespace + [name])  # a free function
                if owner:
                    self.definitions.add(owner)
                self.statement(stmt, class_name, access, owner, has_body=True)
                if qualifiers and self.path.endswith(".h"):
                    self.header_definitions.add(owner)  # defined in line outside its class
            self.record_uses(i, end, owner)
            return end
        # An initialiser or a lambda outside any function.
        self.record_uses(i, end, None)
        self.statement(stmt, class_name, access, None)
        return self.finish_declarator(end)

    def finish_declarator(self, i):
        """After a class or enum body: the rest up to ";" declares objects of it."""
        k = i
        while k < len(self.t) and self.t[k][0] not in (";", "{", "}"):
            k += 1
        if k < len(self.t) and self.t[k][0] == ";":
            self.record_uses(i, k, None)
            return k + 1
        return i

    def statement(self, stmt, class_name, access, owner, has_body=False):
        if not stmt:
            return
        words = [s for s, _ in stmt]
        paren = self.first_paren(stmt)
        equals = words.index("=") if "=" in words else -1
        if equals >= 0 and (paren < 0 or equals < paren):
            self.record_uses(0, 0, None)
            for tok, _ in stmt[equals + 1:]:
                if is_identifier(tok) and tok not in KEYWORDS:
                    self.uses.append((tok, None))
            return
        if paren < 0:
            return
        # Default arguments and what follows the parameter list are code, the member's own.
        if owner is None and class_name is not None:
            declared = self.declared_name(stmt, paren)
            if declared and not declared[0]:
                owner = class_name + "::" + declared[1]
        for tok, _ in stmt[paren + 1:]:
            if is_identifier(tok) and tok not in KEYWORDS:
                self.uses.append((tok, owner))
        if class_name is None:
            self.free_function(stmt, words, paren, has_body)
            return
        if access != "public" or words[0] in ("friend", "using", "typedef"):
            return
        declared = self.declared_name(stmt, paren)
        if not declared or declared[0]:
            return
        name = declared[1]
        if name == class_name.split("::")[-1] or name.isupper() or name.startswith("Q_"):
            return
        tail = words[paren:]
        if "override" in tail or "final" in tail:
            return
        if "=" in tail and any(w in ("delete", "default") for w in tail[tail.index("="):]):
            return
        # A call through the vtable leaves no trace of the function in the caller's object.
        virtual = "virtual" in words[:paren] or tail[-2:] == ["=", "0"]
        self.declarations.append((class_name, name, stmt[paren - 1][1], has_body, virtual))


    def free_function(self, stmt, words, paren, has_body):
        """A function a header declares outside any class, for every file that includes it."""
        if not self.path.endswith(".h") or "" in self.namespace or paren < 2:
            return
        if words[0] in ("friend", "using", "typedef", "return", "static_assert"):
            return
        declared = self.declared_name(stmt, paren)
        if not declared or declared[0]:
            return  # qualified: the definition of something declared elsewhere
        name = declared[1]
        if name.isupper() or name.startswith("Q_") or name == "main":
            return
        # An object made with arguments, not a function: a literal where a parameter would be.
        if paren + 1 < len(words) and (words[paren + 1] == '""' or words[paren + 1][0].isdigit()
                                       or words[paren + 1][0] == "'"):
            return
        tail = words[paren:]
        if "=" in tail and any(w in ("delete", "default") for w in tail[tail.index("="):]):
            return
        # Defined in the header (in line, a template, internal to each file that includes it):
        # the optimiser puts the call in line and the objects keep no trace of it.
        in_line = has_body or any(w in ("inline", "constexpr", "consteval", "template", "static")
                                  for w in words[:paren])
        self.free_declarations.append(("::".join(self.namespace + [name]), name,
                                       stmt[paren - 1][1], in_line))


def source_files(root):
    """The program's own sources: tests, the companion tools and the benchmarks are left out."""
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == ".":
            dirs[:] = [d for d in dirs if d not in SKIPPED_FOLDERS and not d.startswith("build")]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def scan(root, symbols):
    declarations = []
    free_declarations = []
    uses = {}
    use_files = {}
    defined_in = {}
    in_line = set()
    for path in sorted(source_files(root)):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        file_scan = FileScan(os.path.relpath(path, root), tokenize(strip_source(text)))
        file_scan.parse()
        rel = file_scan.path
        if rel.split(os.sep)[0] in CHECKED_FOLDERS and rel.endswith(".h"):
            declarations.extend((rel, *declaration) for declaration in file_scan.declarations)
            free_declarations.extend((rel, *declaration)
                                     for declaration in file_scan.free_declarations)
        for name, owner in file_scan.uses:
            uses.setdefault(name, set()).add(owner)
            use_files.setdefault(name, set()).add((owner, rel))
        for owner in file_scan.definitions:
            defined_in.setdefault(owner, set()).add(rel)
        in_line |= file_scan.header_definitions
    unreached = {}
    for path, class_name, name, line, has_body, virtual in declarations:
        key = class_name + "::" + name
        if key in symbols.referenced:
            continue
        others = uses.get(name, set()) - {key}
        if has_body or virtual or key in in_line:
            # Put in line or called through the vtable: the objects keep no trace of the call,
            # so any use of the name in the program's code stands for one.
            if others:
                continue
        elif key in symbols.defined:
            # Defined out of line but called only from its own class's code, where the optimiser
            # may have put the call in line.
            if any(owner and owner.startswith(class_name + "::") for owner in others):
                continue
        unreached.setdefault(key, (path, line))
    for path, key, name, line, header_body in free_declarations:
        if key in symbols.referenced:
            continue
        if header_body:
            if uses.get(name, set()) - {key}:
                continue
        elif key in symbols.defined:
            # Defined out of line but called only within the file that defines it, where the
            # optimiser may have put the call in line.
            files = defined_in.get(key, set())
            if any(owner != key and use_file in files
                   for owner, use_file in use_files.get(name, set())):
                continue
        unreached.setdefault(key, (path, line))
    return unreached


def read_accepted(path):
    accepted = {}
    problems = []
    if not os.path.exists(path):
        return accepted, problems
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, _, reason = line.partition(":")
            # "Class::Name: reason": the first ":" that is not part of "::".
            match = re.match(r"^([\w:]+?\w)\s*:\s(.*)$", line)
            if not match or not match.group(2).strip():
                problems.append(f"{path}:{number}: an accepted name needs its reason: {line}")
                continue
            accepted[match.group(1)] = match.group(2).strip()
    return accepted, problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--build", help="the build directory (default: build/ of the root)")
    parser.add_argument("--accepted", default=os.path.join(here, "accepted.txt"))
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()

    build = args.build or os.path.join(args.root, "build")
    if not os.path.exists(os.path.join(build, "build.ninja")):
        print(f"check-unreached: no build in {build}: build the program first", file=sys.stderr)
        return 2
    symbols = ProgramSymbols(build)
    if not symbols.programs:
        print(f"check-unreached: {build}/build.ninja links no program", file=sys.stderr)
        return 2
    unreached = scan(args.root, symbols)
    if args.list:
        for name in sorted(unreached):
            path, line = unreached[name]
            print(f"{name}  ({path}:{line})")
        return 0
    accepted, problems = read_accepted(args.accepted)
    for name in sorted(unreached):
        if name not in accepted:
            path, line = unreached[name]
            problems.append(f"{path}:{line}: {name} is public and nothing in the program calls it: "
                            "call it where the program needs it, remove it, or accept it with "
                            f"its reason in {os.path.relpath(args.accepted, args.root)}")
    for name in sorted(set(accepted) - set(unreached)):
        problems.append(f"{os.path.relpath(args.accepted, args.root)}: {name} is reached now or "
                        "gone: take it out of the accepted list")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
