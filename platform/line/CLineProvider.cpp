#include "platform/line/CLineProvider.h"

#include <QDir>

CLineProvider::CLineProvider(const QString& runtimeDir, const QStringList& lineNames)
{
    for (const QString& name : lineNames)
        m_lines.push_back(std::make_unique<CVirtualLine>(name, socketPath(runtimeDir, name)));
}

CLineProvider::~CLineProvider() = default;

bool CLineProvider::addLine(std::unique_ptr<CLineDevice> line)
{
    if (!line || this->line(line->name()).ok())
        return false;
    m_lines.push_back(std::move(line));
    return true;
}

QStringList CLineProvider::lineNames() const
{
    QStringList names;
    for (const auto& line : m_lines)
        names.append(line->name());
    return names;
}

kx::Result<CLineDevice*, LineError> CLineProvider::line(const QString& name) const
{
    for (const auto& line : m_lines) {
        if (line->name().compare(name, Qt::CaseInsensitive) == 0)
            return line.get();
    }
    return kx::fail(LineError::UnknownLine);
}

kx::Result<CVirtualLine*, LineError> CLineProvider::virtualLine(const QString& name) const
{
    auto found = line(name);
    if (!found)
        return kx::fail(found.error());
    if (auto* virtualLine = qobject_cast<CVirtualLine*>(found.value()))
        return virtualLine;
    return kx::fail(LineError::UnknownLine);
}

QString CLineProvider::socketName(const QString& lineName)
{
    QString name;
    for (const QChar c : lineName) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        name.append(plain ? c : QChar(u'_'));
    }
    return name + QStringLiteral(".line");
}

QString CLineProvider::socketPath(const QString& runtimeDir, const QString& lineName)
{
    return QDir(runtimeDir).filePath(socketName(lineName));
}
