/*
 * Reads a whole help file in one pass over its lines into an index page and a map of topics keyed
 * by context id, which Topic then searches. A failure returns an Error in place of a partly filled
 * object, and toString words that error for a message.
 */
#include "uisupport/CHelpFile.h"

#include "platform/resources/CResourceModuleLocator.h"

#include <QFile>
#include <QStringList>
#include <optional>

const char* CHelpFile::toString(Error error)
{
    switch (error) {
    case Error::NotFound:
        return "the help file was not found";
    case Error::ReadFailed:
        return "the help file could not be read";
    case Error::BadTopic:
        return "the help file has a topic without a valid id";
    case Error::NoIndex:
        return "the help file has no index";
    }
    return "unknown help-file error";
}

kx::Result<CHelpFile, CHelpFile::Error> CHelpFile::Load(const std::string& path)
{
    QFile file(QString::fromStdString(CResourceModuleLocator::Resolve(path)));
    if (!file.exists())
        return kx::fail(Error::NotFound);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return kx::fail(Error::ReadFailed);
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // readAll returns whatever it got and no status, so a read that broke off shows only in the
    // file's error state.
    if (file.error() != QFileDevice::NoError)
        return kx::fail(Error::ReadFailed);

    CHelpFile help;
    bool hasIndex = false;
    // The page that takes the body lines, null until the first marker so that earlier lines are
    // dropped. The pointer stays good as topics are added, because a std::map does not move its
    // elements.
    Page* page = nullptr;
    for (const QString& line : lines) {
        if (line.startsWith("@index")) {
            hasIndex = true;
            page = &help.m_index;
            page->strTitle = line.mid(6).trimmed();
        } else if (line.startsWith("@topic") || line.startsWith("@control")) {
            const bool bControl = line.startsWith("@control");
            const QString rest = line.mid(bControl ? 8 : 6).trimmed();
            const QString idText = rest.section(' ', 0, 0);
            bool ok = false;
            // Base 0 lets the prefix choose the number base: "@topic 0x10 Printing" gives id 16
            // and the title "Printing".
            const DWORD id = idText.toUInt(&ok, 0);
            if (!ok || help.m_topics.count(id))
                return kx::fail(Error::BadTopic);
            page = &help.m_topics[id];
            page->strTitle = rest.section(' ', 1).trimmed();
            page->bListed = !bControl;
        } else if (page) {
            page->strBody += line + '\n';
        }
    }
    if (!hasIndex)
        return kx::fail(Error::NoIndex);
    return help;
}

const CHelpFile::Page* CHelpFile::Topic(DWORD contextId) const
{
    const auto topic = m_topics.find(contextId);
    return topic == m_topics.end() ? nullptr : &topic->second;
}
