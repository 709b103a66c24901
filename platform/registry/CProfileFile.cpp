/*
 * Parses an INI file into an ordered list of sections and lines, answers lookups from that list
 * and rewrites the whole file for each stored value. Loading and writing both start with read(),
 * and save() turns the list back into text, so comments and unparsed lines return at their old
 * places. A write changes a fresh copy taken from disk, and m_sections takes that copy over only
 * after save() has succeeded. Lookups therefore see nothing of a write that failed, and find no
 * entries until Load() or a write has filled the list.
 */
#include "platform/registry/CProfileFile.h"

#include "platform/file/CDurableFile.h"
#include "platform/registry/KxPaths.h"

#include <QFile>
#include <QString>
#include <cstdlib>

namespace kx {

namespace {

// Decodes both names as UTF-8 first, so letters beyond ASCII also match regardless of case.
bool equalNoCase(std::string_view a, std::string_view b)
{
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

// The set includes '\r', so a line from a file with CRLF endings loses it: "a=1\r" ends up with
// the value "1". The result is a view into the text passed in and must not outlive it.
std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

const char* toString(ProfileError error)
{
    switch (error) {
    case ProfileError::ReadFailed:
        return "the profile file could not be read";
    case ProfileError::WriteFailed:
        return "the profile file could not be written";
    case ProfileError::Cancelled:
        return "saving the profile file was cancelled";
    case ProfileError::InvalidText:
        return "the profile section, key or value cannot be written";
    }
    return "unknown profile error";
}

std::string CProfileFile::defaultPath()
{
    return dataDirectory() + "/KXAPP.INI";
}

CProfileFile::CProfileFile(std::string strPath) : m_strPath(std::move(strPath)) {}

Result<void, ProfileError> CProfileFile::Load()
{
    auto sections = read();
    if (!sections)
        return fail(sections.error());
    // Reached only after a complete read; a failed one leaves the entries of the previous load in
    // place.
    m_sections = std::move(sections.value());
    return {};
}

Result<std::vector<CProfileFile::Section>, ProfileError> CProfileFile::read() const
{
    // Starts with the nameless section, so sections.back() is valid for lines that come before the
    // first header, and a missing file yields one empty section.
    std::vector<Section> sections(1);
    QFile file(QString::fromStdString(m_strPath));
    if (!file.exists())
        return sections;
    if (!file.open(QIODevice::ReadOnly))
        return fail(ProfileError::ReadFailed);
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading broke off, so the error state has to be
    // asked for. Otherwise a write would save the shortened contents over the whole file.
    if (file.error() != QFileDevice::NoError)
        return fail(ProfileError::ReadFailed);

    const std::string text = bytes.toStdString();
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto cut = rest.find('\n');
        const std::string_view raw = rest.substr(0, cut);
        // The last line may lack its '\n'. Then cut is npos, and cut + 1 would wrap to 0 and give
        // the same text again without end, so rest is emptied instead.
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        const std::string_view line = trim(raw);
        // The length test also keeps front() and back() away from an empty line. "[ Phone ]" opens
        // the section "Phone".
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({std::string(trim(line.substr(1, line.size() - 2))), {}});
            continue;
        }
        const auto eq = line.find('=');
        // Blank lines and lines such as "=5", which have no key, are also kept as raw text with an
        // empty strKey.
        if (line.empty() || line.front() == ';' || line.front() == '#' ||
            eq == std::string_view::npos || trim(line.substr(0, eq)).empty()) {
            sections.back().lines.push_back({{}, {}, std::string(trim(raw))});
            continue;
        }
        // Only the first '=' divides the line: "a=b=c" gives the key "a" and the value "b=c".
        sections.back().lines.push_back(
            {std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1))), {}});
    }
    return sections;
}

const CProfileFile::Line* CProfileFile::find(std::string_view section, std::string_view entry) const
{
    // Starting at 1 leaves out the lines before the first header, even for an empty section name.
    // If a section name occurs twice, the search goes on into the later one when the first lacks
    // the entry.
    for (size_t i = 1; i < m_sections.size(); ++i) {
        if (!equalNoCase(m_sections[i].strName, section))
            continue;
        for (const Line& line : m_sections[i].lines) {
            if (!line.strKey.empty() && equalNoCase(line.strKey, entry))
                return &line;
        }
    }
    return nullptr;
}

std::string CProfileFile::GetProfileString(std::string_view section, std::string_view entry,
                                           std::string_view strDefault) const
{
    const Line* pLine = find(section, entry);
    if (!pLine)
        return std::string(strDefault);
    std::string_view value = pLine->strValue;
    // Quotes are removed only as a pair; a value that is a single '"' has length 1 and stays as it
    // is.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

int CProfileFile::GetProfileInt(std::string_view section, std::string_view entry,
                                int nDefault) const
{
    const Line* pLine = find(section, entry);
    if (!pLine)
        return nDefault;
    // Like the framework: the leading decimal number of the text, 0 when there is none.
    return static_cast<int>(std::strtol(pLine->strValue.c_str(), nullptr, 10));
}

Result<void, ProfileError> CProfileFile::WriteProfileString(std::string_view section,
                                                            std::string_view entry,
                                                            std::string_view value)
{
    const auto breaksLine = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    // Checked before the file is read or written. An entry "a=b" with the value "c" would come
    // back as the key "a" with the value "b=c", and a line break would make one entry into two
    // lines.
    if (trim(entry).empty() || entry.find('=') != std::string_view::npos ||
        section.find(']') != std::string_view::npos || breaksLine(section) || breaksLine(entry) ||
        breaksLine(value))
        return fail(ProfileError::InvalidText);
    auto current = read();
    if (!current)
        return fail(current.error());
    std::vector<Section> sections = std::move(current.value());

    Section* pSection = nullptr;
    for (size_t i = 1; i < sections.size() && !pSection; ++i) {
        if (equalNoCase(sections[i].strName, section))
            pSection = &sections[i];
    }
    // The pointer stays valid because nothing is added to sections after this. With a repeated
    // section name the first one is used, which is also the one find() searches first, so the new
    // value is the one read back.
    if (!pSection)
        pSection = &sections.emplace_back(Section{std::string(section), {}});
    Line* pLine = nullptr;
    for (Line& line : pSection->lines) {
        if (!line.strKey.empty() && equalNoCase(line.strKey, entry)) {
            pLine = &line;
            break;
        }
    }
    // Only strValue changes, so the entry keeps its place and spelling; a new entry goes to the
    // end of its section.
    if (pLine)
        pLine->strValue = std::string(value);
    else
        pSection->lines.push_back({std::string(entry), std::string(value), {}});

    auto saved = save(sections);
    if (!saved)
        return saved;
    // Comes after save() so that memory and file agree: a failed or cancelled save returns above
    // with m_sections unchanged.
    m_sections = std::move(sections);
    return {};
}

Result<void, ProfileError> CProfileFile::WriteProfileInt(std::string_view section,
                                                         std::string_view entry, int nValue)
{
    return WriteProfileString(section, entry, std::to_string(nValue));
}

Result<void, ProfileError> CProfileFile::save(const std::vector<Section>& sections) const
{
    std::string text;
    for (size_t i = 0; i < sections.size(); ++i) {
        // Section 0 has no header of its own; writing one would put "[]" at the top of the file.
        // Entries are written without the blanks read() trimmed, so "a = 1" becomes "a=1".
        if (i > 0)
            text += "[" + sections[i].strName + "]\n";
        for (const Line& line : sections[i].lines)
            text +=
                line.strKey.empty() ? line.strRaw + "\n" : line.strKey + "=" + line.strValue + "\n";
    }

    const QString strPath = QString::fromStdString(m_strPath);
    const QString strDir = strPath.left(strPath.lastIndexOf(QLatin1Char('/')));
    if (!strDir.isEmpty() && !ensureDirectory(strDir.toStdString()))
        return fail(ProfileError::WriteFailed);
    CDurableFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(ProfileError::WriteFailed);
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size())) {
        (void)file.commit(); // gives the save up and tells the user which file and why
        return fail(ProfileError::WriteFailed);
    }
    // Without a guard the save goes ahead.
    if (m_commitGuard && !m_commitGuard()) {
        file.cancelWriting();
        return fail(ProfileError::Cancelled);
    }
    if (!file.commit())
        return fail(ProfileError::WriteFailed);
    return {};
}

} // namespace kx
