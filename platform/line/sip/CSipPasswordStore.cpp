#include "platform/line/sip/CSipPasswordStore.h"

#include "platform/file/CDurableFile.h"
#include "platform/registry/KxPaths.h"

#include <QFile>

CSipPasswordStore::CSipPasswordStore(std::string directory) : m_strDirectory(std::move(directory))
{
}

std::string CSipPasswordStore::filePath(const QString& lineName) const
{
    std::string name;
    for (const QChar c : lineName) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        name.push_back(plain ? static_cast<char>(c.unicode()) : '_');
    }
    return m_strDirectory + "/" + name + ".secret";
}

std::optional<std::string> CSipPasswordStore::lookup(const QString& lineName) const
{
    QFile file(QString::fromStdString(filePath(lineName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

kx::Result<void, CSipPasswordStore::Error> CSipPasswordStore::store(const QString& lineName,
                                                                    const std::string& password)
{
    if (!kx::ensurePrivateDirectory(m_strDirectory))
        return kx::fail(Error::NoDirectory);
    // Only the owner may read a secret, from the moment its file exists.
    if (!kx::SaveFileDurably(QString::fromStdString(filePath(lineName)),
                             QByteArrayView(password.data(), qsizetype(password.size())),
                             kx::CDurableFile::Reporting::ByCaller,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return kx::fail(Error::WriteFailed);
    return {};
}

bool CSipPasswordStore::remove(const QString& lineName)
{
    QFile file(QString::fromStdString(filePath(lineName)));
    return !file.exists() || file.remove();
}
