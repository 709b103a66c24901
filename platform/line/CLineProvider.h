// CLineProvider: the telephone lines of this system, found by name.
//
// The provider owns every line device: one CVirtualLine per configured virtual line name (by
// default one line, "Kexora Line 1"), each listening, once opened, on
// the socket file of its name (LineSocketPath.h, where kexora-line finds it too),
// and the other devices the application adds (the SIP accounts). The application creates the
// provider at start-up; the telephony interface lists its lines and the media framework asks it
// for the line it opens.
#pragma once

#include "platform/base/Result.h"
#include "platform/line/CVirtualLine.h"
#include "platform/line/LineSocketPath.h"

#include <QStringList>
#include <memory>
#include <vector>

class CLineProvider
{
public:
    // runtimeDir: the user's private runtime directory of the system (mode 0700).
    explicit CLineProvider(const QString& runtimeDir,
                           const QStringList& lineNames = {QString::fromLatin1(kDefaultLineName)});
    ~CLineProvider();
    CLineProvider(const CLineProvider&) = delete;
    CLineProvider& operator=(const CLineProvider&) = delete;

    // Adds a line of another kind (a SIP account). A line whose name another line has already
    // (compared without regard to case) is not added: false.
    bool addLine(std::unique_ptr<CLineDevice> line);

    // Every line, the virtual lines first, in the order they were configured.
    QStringList lineNames() const;
    // The line of that name (compared without regard to case), or UnknownLine.
    [[nodiscard]] kx::Result<CLineDevice*, LineError> line(const QString& name) const;
    // The virtual line of that name, or UnknownLine (also for a line of another kind).
    [[nodiscard]] kx::Result<CVirtualLine*, LineError> virtualLine(const QString& name) const;

private:
    std::vector<std::unique_ptr<CLineDevice>> m_lines;
};
