#include "uisupport/ErrorLog.h"

#include "platform/file/CDurableFile.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/UiSupportIds.h"

#include <QLocale>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string& logPath()
{
    static std::string path;
    return path;
}

// The modules the entries' prefix comes from.
const CResourceModuleStack*& logResources()
{
    static const CResourceModuleStack* resources = nullptr;
    return resources;
}

// The log file opened and locked exclusively. The lock is taken on an open file, so a viewer
// may have replaced or removed the file while we waited: then the path names another file (or
// none) and the opening starts again on what the path names now.
class LockedLog
{
public:
    LockedLog(const std::string& path, int flags)
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            m_fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
            if (m_fd < 0)
                return;
            while (::flock(m_fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    close();
                    return;
                }
            }
            struct stat opened, named;
            if (::fstat(m_fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
                opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
                return;
            close();
            if (!(flags & O_CREAT) && errno == ENOENT)
                return;
        }
    }
    ~LockedLog() { close(); }
    LockedLog(const LockedLog&) = delete;
    LockedLog& operator=(const LockedLog&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
};

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

kx::Result<std::string, ErrorLogFault> readAll(int fd)
{
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(content.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return kx::fail(ErrorLogFault::Unreadable);
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    if (!content.empty() && content.back() == '\0')
        content.pop_back();
    return content;
}

// Two runs of lines as one, a line end between them and none after the last line, where the
// file's zero byte follows.
std::string joinLines(std::string first, std::string_view second)
{
    while (!first.empty() && first.back() == '\n')
        first.pop_back();
    while (!second.empty() && second.front() == '\n')
        second.remove_prefix(1);
    while (!second.empty() && second.back() == '\n')
        second.remove_suffix(1);
    if (!first.empty() && !second.empty())
        first += '\n';
    first += second;
    return first;
}

// The locale's short time format without its seconds field.
QString timeWithoutSeconds(const QLocale& locale)
{
    static const QRegularExpression seconds(QStringLiteral("[.:]?s+"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

std::string entryPrefix(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    const std::string time = locale.toString(when.time(), timeWithoutSeconds(locale)).toStdString();
    const std::string date = locale.toString(when.date(), QLocale::LongFormat).toStdString();
    auto prefix = logResources()->Current().FormatString(IDS_ERROR_LOG_PREFIX, {time, date});
    // Without the resource module (early in start-up) the entry still says when it happened, in
    // the same layout as the string's.
    return prefix ? prefix.value() : time + "  " + date + ":  ";
}

} // namespace

const char* toString(ErrorLogFault fault)
{
    switch (fault) {
    case ErrorLogFault::NoPath:
        return "no error log is set";
    case ErrorLogFault::Unreadable:
        return "the error log cannot be read";
    case ErrorLogFault::WriteFailed:
        return "the error log cannot be written";
    }
    return "";
}

void SetErrorLog(std::string strPath, const CResourceModuleStack& resources)
{
    logPath() = std::move(strPath);
    logResources() = &resources;
}

const std::string& GetErrorLogPath()
{
    return logPath();
}

BOOL AppendErrorLog(std::string_view text, const QDateTime& when)
{
    if (logPath().empty())
        return FALSE;
    std::string entry = entryPrefix(when);
    for (char c : text)
        entry += (c == '\n' || c == '\r' || c == '\0') ? ' ' : c;
    entry += '\0';

    LockedLog log(logPath(), O_RDWR | O_CREAT);
    if (!log.IsOpen())
        return FALSE;
    off_t end = ::lseek(log.Fd(), 0, SEEK_END);
    if (end < 0)
        return FALSE;
    // The final zero byte is overwritten; any other last byte is text and stays.
    if (end > 0) {
        char last = 1;
        if (::pread(log.Fd(), &last, 1, end - 1) == 1 && last == '\0')
            end = ::lseek(log.Fd(), end - 1, SEEK_SET);
        if (end < 0)
            return FALSE;
        // The entry starts a line of its own.
        if (end > 0 && (::pread(log.Fd(), &last, 1, end - 1) != 1 || last != '\n'))
            entry.insert(entry.begin(), '\n');
    }
    return writeAll(log.Fd(), entry) ? TRUE : FALSE;
}

kx::Result<std::string, ErrorLogFault> ReadErrorLog(const std::string& path)
{
    if (path.empty())
        return kx::fail(ErrorLogFault::NoPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::string();
        return kx::fail(ErrorLogFault::Unreadable);
    }
    auto content = readAll(fd);
    ::close(fd);
    return content;
}

kx::Result<void, ErrorLogFault> RewriteErrorLog(const std::string& path, std::size_t readLength,
                                                const std::string& kept)
{
    if (path.empty())
        return kx::fail(ErrorLogFault::NoPath);
    // Created when missing, so that the lock also holds off appenders while we decide.
    LockedLog log(path, O_RDWR | O_CREAT);
    if (!log.IsOpen())
        return kx::fail(ErrorLogFault::WriteFailed);
    auto current = readAll(log.Fd());
    if (!current)
        return kx::fail(current.error());
    std::string text = joinLines(kept, current.value().size() > readLength
                                           ? std::string_view(current.value()).substr(readLength)
                                           : std::string_view());

    if (text.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return kx::fail(ErrorLogFault::WriteFailed);
        return {};
    }
    text += '\0';
    // The viewer that rewrites the log says itself that it could not.
    if (!kx::SaveFileDurably(QString::fromStdString(path),
                             QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                             kx::CDurableFile::Reporting::ByCaller))
        return kx::fail(ErrorLogFault::WriteFailed);
    return {};
}
