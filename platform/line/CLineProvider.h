// CLineProvider: the virtual telephone lines of this system, found by name.
//
// The provider owns one CVirtualLine per configured name (by default one line, "Kexora Line 1").
// Each listens, once opened, on "<runtime directory>/<socketName(name)>"; kexora-line finds the
// same file from the same name. The application creates the provider at start-up and the media
// framework asks it for the line it opens.
#pragma once

#include "platform/base/Result.h"
#include "platform/line/CVirtualLine.h"

#include <QStringList>
#include <memory>
#include <vector>

inline constexpr const char* kDefaultLineName = "Kexora Line 1";

class CLineProvider
{
public:
    // runtimeDir: the user's private runtime directory of the system (mode 0700).
    explicit CLineProvider(const QString& runtimeDir,
                           const QStringList& lineNames = {QString::fromLatin1(kDefaultLineName)});
    ~CLineProvider();
    CLineProvider(const CLineProvider&) = delete;
    CLineProvider& operator=(const CLineProvider&) = delete;

    QStringList lineNames() const;
    // The line of that name (compared without regard to case), or UnknownLine.
    [[nodiscard]] kx::Result<CVirtualLine*, LineError> line(const QString& name) const;

    // The socket file name of a line: the name with every character other than a letter, digit,
    // '-' or '_' replaced by '_', then ".line". Never a path of its own.
    static QString socketName(const QString& lineName);
    static QString socketPath(const QString& runtimeDir, const QString& lineName);

private:
    std::vector<std::unique_ptr<CVirtualLine>> m_lines;
};
