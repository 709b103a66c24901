/*
 * Keeps a tab-separated list of files on disk, one note per path. Begin and End read the whole
 * list, change it in memory and have Save write it back, so nothing is cached between calls. Read
 * skips lines it cannot make out instead of failing, and Save cleans the text fields so that Read
 * finds the same seven columns again.
 */
#include "store/CIncomingJournal.h"

#include "platform/file/CDurableFile.h"
#include "store/StorePath.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace {

constexpr char kFileName[] = "INCOMING.LST";
constexpr char kFaxKind[] = "fax";
constexpr char kRecordingKind[] = "recording";

// Caller ids come from outside: no field may break the line it stands in.
QString Field(const std::string& text)
{
    QString field = QString::fromStdString(text);
    // Tab and newline separate the fields and lines of the list, so they and the other control
    // characters become spaces: A, tab, B is stored as A, space, B.
    for (QChar& c : field) {
        if (c.unicode() < 0x20 || c == QChar(0x7F))
            c = QLatin1Char(' ');
    }
    return field.trimmed();
}

} // namespace

CIncomingJournal::CIncomingJournal(std::string strDataDir)
{
    // The size test leaves a lone / as it is; /data// becomes /data.
    while (strDataDir.size() > 1 && strDataDir.back() == '/')
        strDataDir.pop_back();
    m_strDataDir = strDataDir;
    m_strPath = strDataDir + '/' + kFileName;
}

BOOL CIncomingJournal::Begin(const Entry& entry)
{
    std::vector<Entry> entries = Read();
    // An older note for the same path is replaced, not doubled.
    std::erase_if(entries, [&](const Entry& e) { return e.strPath == entry.strPath; });
    entries.push_back(entry);
    return Save(entries);
}

void CIncomingJournal::End(const std::string& strPath)
{
    std::vector<Entry> entries = Read();
    const std::size_t before = entries.size();
    std::erase_if(entries, [&](const Entry& e) { return e.strPath == strPath; });
    if (entries.size() != before)
        Save(entries);
}

std::vector<CIncomingJournal::Entry> CIncomingJournal::Read() const
{
    std::vector<Entry> entries;
    QFile file(QString::fromStdString(m_strPath));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // A saved line gives seven fields even when some are empty, since their tabs remain; the
        // empty piece after the last newline gives one field and is skipped.
        if (fields.size() != 7 || (fields[0] != kFaxKind && fields[0] != kRecordingKind))
            continue;
        bool idOk = false;
        bool timeOk = false;
        Entry entry;
        entry.kind = fields[0] == kFaxKind ? Kind::Fax : Kind::Recording;
        entry.dwMailboxId = fields[1].toUInt(&idOk);
        // Journals of earlier versions hold absolute paths: read as they stand.
        entry.strPath = ExpandDefDir(fields[2].toStdString(), m_strDataDir);
        entry.timeStarted = CTime(static_cast<std::int64_t>(fields[3].toLongLong(&timeOk)));
        entry.strCallerNumber = fields[4].toStdString();
        entry.strCallerName = fields[5].toStdString();
        entry.strSubject = fields[6].toStdString();
        if (idOk && timeOk && !entry.strPath.empty())
            entries.push_back(entry);
    }
    return entries;
}

void CIncomingJournal::Clear()
{
    QFile::remove(QString::fromStdString(m_strPath));
}

BOOL CIncomingJournal::Save(const std::vector<Entry>& entries) const
{
    if (entries.empty()) {
        // No notes means no file, which Read takes as an empty list.
        QFile::remove(QString::fromStdString(m_strPath));
        return TRUE;
    }
    // Number, name and subject go in through a single arg call, so that a %1 inside a caller's
    // name stays text and is not filled in.
    QString text;
    for (const Entry& entry : entries)
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                    .arg(QLatin1String(entry.kind == Kind::Fax ? kFaxKind : kRecordingKind))
                    .arg(entry.dwMailboxId)
                    .arg(Field(CollapseDefDir(entry.strPath, m_strDataDir)))
                    .arg(static_cast<qlonglong>(entry.timeStarted.GetTime()))
                    .arg(Field(entry.strCallerNumber), Field(entry.strCallerName),
                         Field(entry.strSubject));
    return kx::SaveFileDurably(QString::fromStdString(m_strPath), text.toUtf8()) ? TRUE : FALSE;
}
