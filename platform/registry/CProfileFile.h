// CProfileFile: a Windows-style INI file read and written with the framework's profile
// semantics. The application's profile file "KXAPP.INI" lies in the default data directory.
//
//   GetProfileInt / GetProfileString   the stored value, or the caller's default when the
//                                      section or key is missing
//   WriteProfileString / WriteProfileInt  store the value and save the file at once
//
// Section and key names are case-insensitive and case-preserving: the first spelling written
// stays in the file. Comments (lines starting with ';' or '#') and lines the reader does not
// understand are kept as they stand. A value written in double quotes is read without them.
//
// Every write re-reads the file first, so writers in other objects or processes are not undone,
// and saves atomically (CDurableFile): a crash, a full disk or a cancelled save leaves the previous
// file whole. A file that exists but cannot be read is reported and never written over.
//
// The object owns its path and an in-memory copy of the entries; reads use that copy, which
// Load() and every successful write refresh. Callers: the application object (profile
// functions), balloon help, the message viewer.
#pragma once

#include "platform/base/Result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

enum class ProfileError
{
    ReadFailed,  // the file exists but could not be read; it is left as it is
    WriteFailed, // the new file could not be written or committed; the old one is whole
    Cancelled,   // the save was cancelled before commit; the old file is whole
    InvalidText  // an empty key, or a name or value that would break the file's lines
};

const char* toString(ProfileError error);

class CProfileFile
{
public:
    // "KXAPP.INI" in the default data directory.
    static std::string defaultPath();

    explicit CProfileFile(std::string strPath);

    const std::string& path() const { return m_strPath; }

    // Reads the file into memory. A missing file is an empty profile, not an error.
    [[nodiscard]] Result<void, ProfileError> Load();

    int GetProfileInt(std::string_view section, std::string_view entry, int nDefault) const;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view strDefault) const;

    [[nodiscard]] Result<void, ProfileError>
    WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);
    [[nodiscard]] Result<void, ProfileError> WriteProfileInt(std::string_view section,
                                                             std::string_view entry, int nValue);

    // Called with the new contents written but not yet committed; returning false cancels the
    // save. Lets a disk-space guard (or a test) stop a save without touching the old file.
    using CommitGuard = std::function<bool()>;
    void SetCommitGuard(CommitGuard guard) { m_commitGuard = std::move(guard); }

private:
    struct Line
    {
        std::string strKey; // empty for a comment or an unparsed line
        std::string strValue;
        std::string strRaw; // the text of a comment or unparsed line
    };
    struct Section
    {
        std::string strName;
        std::vector<Line> lines;
    };

    Result<std::vector<Section>, ProfileError> read() const;
    Result<void, ProfileError> save(const std::vector<Section>& sections) const;
    const Line* find(std::string_view section, std::string_view entry) const;

    std::string m_strPath;
    // The first section has an empty name: the lines before any section header.
    std::vector<Section> m_sections;
    CommitGuard m_commitGuard;
};

} // namespace kx
