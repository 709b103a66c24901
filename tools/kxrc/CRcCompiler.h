// The resource compiler: one rc-style source (with the headers it includes and the files it
// names) into one resource module file.
//
// Statements understood: STRINGTABLE, DIALOG and DIALOGEX (CRcDialogCompiler), MENU,
// ACCELERATORS, BITMAP and ICON from image files, VERSIONINFO, RCDATA and resources of a type of
// the source's own (from a file, or inline between BEGIN and END), LANGUAGE (accepted, ignored).
// The first error stops the compile and is reported with its file and line.
#pragma once

#include "platform/base/Result.h"
#include "platform/resources/CResourceModuleWriter.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CRcTokenStream;
class CRcLexer;

class CRcCompiler
{
public:
    explicit CRcCompiler(std::vector<std::string> includeDirs);
    ~CRcCompiler();

    // Compiles the source into the writer's resources. The error is "file:line: error: text".
    kx::Result<void, std::string> Compile(const std::string& sourcePath);
    const CResourceModuleWriter& Module() const { return m_module; }
    // Every file the compile read: the source, its headers, the images and data files.
    const std::set<std::string>& FilesRead() const { return m_filesRead; }

private:
    void Statement(CRcTokenStream& in);
    void StringTable(CRcTokenStream& in);
    QByteArray Menu(CRcTokenStream& in);
    void MenuLevel(CRcTokenStream& in, class CRcBinary& out, int depth);
    QByteArray Accelerators(CRcTokenStream& in);
    QByteArray VersionInfo(CRcTokenStream& in);
    QByteArray ImageFile(CRcTokenStream& in, bool bitmap);
    QByteArray DataFile(CRcTokenStream& in);
    QByteArray InlineData(CRcTokenStream& in);
    std::string LocateFile(CRcTokenStream& in, const struct RcToken& at);
    void Add(CRcTokenStream& in, const struct RcToken& at, const CResourceName& type,
             const CResourceName& name, QByteArray data);

    CResourceModuleWriter m_module;
    std::unique_ptr<CRcLexer> m_lexer;
    std::set<std::string> m_filesRead;
};
