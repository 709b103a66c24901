#include "servers/SpeedDialList.h"

#include "platform/base/Utf8Cut.h"
#include "platform/file/CDurableFile.h"

#include <QDir>
#include <QFileInfo>

std::string FormatSpeedDialList(const std::vector<AB_ENTRY>& entries)
{
    std::string bytes;
    int number = 0;
    for (const AB_ENTRY& entry : entries) {
        if (entry.bGroup || !entry.bSpeedDial)
            continue;
        bytes += std::to_string(++number);
        bytes += ',';
        bytes += kx::Utf8Cut(entry.strDisplayName, kSpeedDialNameMax);
        bytes += "\r\n";
    }
    return bytes;
}

int WriteDeviceListFile(const std::string& path, const std::string& bytes)
{
    const QString target = QString::fromStdString(path);
    // The path comes from another program: only a file named by an absolute path is written,
    // never one relative to whatever directory this process happens to be in.
    if (target.isEmpty() || !QDir::isAbsolutePath(target) || QFileInfo(target).isDir())
        return 1;
    // The program that asked for the list is told by the answer.
    return kx::SaveFileDurably(target,
                               QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                               kx::CDurableFile::Reporting::ByCaller)
               ? 0
               : 1;
}

int WriteSpeedDialList(const std::string& path, const CAddressBook& book,
                       CAddressBook::SortPreference preference)
{
    auto entries = book.Entries(preference);
    if (!entries)
        return 1;
    return WriteDeviceListFile(path, FormatSpeedDialList(entries.value()));
}
