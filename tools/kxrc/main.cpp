// kxrc: the resource compiler. Compiles one rc-style source into a resource module file.
//
//   kxrc [-I dir]... [--depfile file] -o output.kxr source.rc
//
// On an error it prints "file:line: error: text", writes nothing and exits with 1, so that a
// broken resource source breaks the build. The dependency file lists every file read, for the
// build to recompile when a header or an image changes.
#include "platform/file/CDurableFile.h"
#include "tools/kxrc/CRcCompiler.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: kxrc [-I dir]... [--depfile file] -o output.kxr source.rc\n");
    return 2;
}

std::string escapeForMake(const std::string& path)
{
    std::string out;
    for (const char c : path) {
        if (c == ' ' || c == '#' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> includeDirs;
    std::string output, depfile, source;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-I" && i + 1 < argc)
            includeDirs.push_back(argv[++i]);
        else if (arg.rfind("-I", 0) == 0 && arg.size() > 2)
            includeDirs.push_back(arg.substr(2));
        else if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--depfile" && i + 1 < argc)
            depfile = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && source.empty())
            source = arg;
        else
            return usage();
    }
    if (output.empty() || source.empty())
        return usage();

    CRcCompiler compiler(includeDirs);
    if (auto result = compiler.Compile(source); !result) {
        std::fprintf(stderr, "%s\n", result.error().c_str());
        return 1;
    }
    if (auto saved = compiler.Module().Save(output); !saved) {
        std::fprintf(stderr, "kxrc: cannot write %s\n", saved.error().c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string text = escapeForMake(output) + ":";
        for (const std::string& file : compiler.FilesRead())
            text += " \\\n  " + escapeForMake(file);
        text += "\n";
        if (!kx::SaveFileDurably(
                QString::fromStdString(depfile),
                QByteArrayView(text.data(), static_cast<qsizetype>(text.size())))) {
            std::fprintf(stderr, "kxrc: cannot write %s\n", depfile.c_str());
            return 1;
        }
    }
    return 0;
}
