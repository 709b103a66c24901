/*
 * Holds the lines in one vector: the constructor fills it with virtual lines, addLine appends
 * other devices, and lookups scan it in order, comparing names without regard to case. virtualLine
 * goes through line() and then narrows the type.
 */
#include "platform/line/CLineProvider.h"

#include "platform/line/LineSocketPath.h"

CLineProvider::CLineProvider(const QString& runtimeDir, const QStringList& lineNames)
{
    for (const QString& name : lineNames)
        m_lines.push_back(std::make_unique<CVirtualLine>(name, lineSocketPath(runtimeDir, name)));
}

CLineProvider::~CLineProvider() = default;

bool CLineProvider::addLine(std::unique_ptr<CLineDevice> line)
{
    // The null test has to come first, as the name is read next. A refused device is destroyed
    // with the parameter, since ownership has already passed in.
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
