#include "platform/line/sip/CSipPasswordStore.h"

#include "platform/registry/KxPaths.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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
    const std::string path = filePath(lineName);
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return kx::fail(Error::WriteFailed);
    std::size_t written = 0;
    while (written < password.size()) {
        const ssize_t n = ::write(fd, password.data() + written, password.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == password.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return kx::fail(Error::WriteFailed);
    }
    return {};
}
