"""What the compiler and the linker made of the program: the object files that go into `kexora`
and its loaded modules (read from the build's build.ninja), and for each the functions it
defines and the symbols its code and data refer to (read from the objects' ELF symbol and
relocation tables)."""

import os
import re
import struct
import subprocess

# The program and the modules it loads; everything else the build makes (tests, benchmarks,
# companion tools) does not count as a caller.
PROGRAMS = re.compile(r"^(app/main/kexora|lib/kexora/[^/]+\.so)$")

EDGE = re.compile(r"^build ((?:[^:\n]|\$:)+?): (\S+)((?:[^\n]|\$\n)*)", re.M)


def program_objects(build):
    """The object files linked into the program and its modules, those of the static libraries
    they link included; paths relative to the build directory."""
    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as f:
        text = f.read()
    edges = {}
    for match in EDGE.finditer(text):
        rest = match.group(3).replace("$\n", " ").split("||")[0]
        explicit, _, implicit = rest.partition(" | ")
        for output in match.group(1).split():
            edges[output] = explicit.split() + implicit.split()
    objects = set()
    seen = set()

    def take(target):
        if target in seen or target not in edges:
            return
        seen.add(target)
        for name in edges[target]:
            if name.endswith(".o"):
                objects.add(name)
            elif name.endswith(".a"):
                take(name)

    programs = [target for target in edges if PROGRAMS.match(target)]
    for target in programs:
        take(target)
    return programs, sorted(objects)


def elf_symbols(path):
    """(referenced, defined) mangled names of one ELF object: what its code and data refer to
    through relocations (its debug information and unwind tables left out, and a function's
    references to itself), and the functions it defines with global or weak binding."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise ValueError(f"{path}: not a 64-bit little-endian ELF object")
    (shoff,) = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize)
                for i in range(shnum)]

    def string(table, offset):
        start = sections[table][4] + offset
        return data[start:data.index(b"\0", start)].decode("utf-8", "replace")

    names = [string(shstrndx, section[0]) for section in sections]
    symtab = next((i for i, section in enumerate(sections) if section[1] == 2), None)
    if symtab is None:
        return set(), set()
    _, _, _, _, offset, size, strtab, _, _, _ = sections[symtab]
    symbols = []
    defined = set()
    functions = {}  # section index -> [(start, end, name)]
    for k in range(size // 24):
        st_name, st_info, _, st_shndx, st_value, st_size = struct.unpack_from(
            "<IBBHQQ", data, offset + k * 24)
        name = string(strtab, st_name) if st_name else ""
        symbols.append(name)
        if st_info & 15 == 2 and 0 < st_shndx < shnum:  # STT_FUNC, defined here
            functions.setdefault(st_shndx, []).append((st_value, st_value + st_size, name))
            if st_info >> 4 in (1, 2):  # STB_GLOBAL, STB_WEAK
                defined.add(name)
    referenced = set()
    for section in sections:
        if section[1] != 4:  # SHT_RELA
            continue
        target = section[7]
        if names[target].startswith(".debug") or names[target] == ".eh_frame":
            continue
        inside = functions.get(target, [])
        own_names = {own for _, _, own in inside}
        for k in range(section[5] // 24):
            r_offset, info = struct.unpack_from("<QQ", data, section[4] + k * 24)
            name = symbols[info >> 32]
            if not name:
                continue
            if name in own_names and any(start <= r_offset < end and own == name
                                         for start, end, own in inside):
                continue  # a function calling itself
            referenced.add(name)
    return referenced, defined


def qualified_name(demangled):
    """ "void kx::CThing::Do<int>(int) const" -> ["kx", "CThing", "Do"]; None for what is not a
    function."""
    text = re.sub(r"\[abi:\w+\]", "", demangled).replace("(anonymous namespace)", "{anonymous}")
    for prefix in ("non-virtual thunk to ", "virtual thunk to "):
        if text.startswith(prefix):
            text = text[len(prefix):]
    depth = 0
    end = -1
    start = 0
    for k, c in enumerate(text):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == " " and depth == 0:
            start = k + 1  # a return type before the name
        elif c == "(" and depth == 0:
            end = k
            break
    if end < 0:
        return None
    parts = []
    current = ""
    depth = 0
    name = text[start:end]
    k = 0
    while k < len(name):
        c = name[k]
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif depth == 0 and name.startswith("::", k):
            parts.append(current)
            current = ""
            k += 2
            continue
        elif depth == 0:
            current += c
        k += 1
    parts.append(current)
    return parts


def demangle(names):
    names = sorted(names)
    result = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                            check=True)
    return dict(zip(names, result.stdout.splitlines()))


class ProgramSymbols:
    """The functions the program's objects define and those they refer to, by the last parts of
    their qualified names ("Class::Name", "Outer::Class::Name")."""

    def __init__(self, build):
        self.programs, self.objects = program_objects(build)
        referenced, defined = set(), set()
        for name in self.objects:
            refs, defs = elf_symbols(os.path.join(build, name))
            referenced |= refs
            defined |= defs
        readable = demangle({n for n in referenced | defined if n.startswith("_Z")})
        # A name the compiler did not mangle is a C function's, the name itself.
        self.referenced = self._keys(readable[n] for n in referenced if n in readable) | {
            n for n in referenced if not n.startswith("_Z")}
        self.defined = self._keys(readable[n] for n in defined if n in readable) | {
            n for n in defined if not n.startswith("_Z")}

    @staticmethod
    def _keys(demangled):
        keys = set()
        for text in demangled:
            parts = qualified_name(text)
            if not parts:
                continue
            for k in range(len(parts) - 1):
                keys.add("::".join(parts[k:]))
            # The whole name too: a free function's ("kx::Wait", or "Wait" outside any
            # namespace).
            keys.add("::".join(parts))
        return keys
