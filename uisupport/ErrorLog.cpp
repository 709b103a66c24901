#include "uisupport/ErrorLog.h"

#include <fcntl.h>
#include <unistd.h>

namespace {
std::string& logPath()
{
    static std::string path;
    return path;
}
} // namespace

void SetErrorLogPath(std::string strPath)
{
    logPath() = std::move(strPath);
}

const std::string& GetErrorLogPath()
{
    return logPath();
}

BOOL AppendErrorLog(std::string_view text, const QDateTime& when)
{
    if (logPath().empty())
        return FALSE;
    std::string line = when.toString("yyyy-MM-dd hh:mm:ss").toStdString() + "  ";
    for (char c : text)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    // O_APPEND makes the line one write at the end, also beside another process's writes.
    const int fd = ::open(logPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return FALSE;
    const ssize_t written = ::write(fd, line.data(), line.size());
    const bool closed = ::close(fd) == 0;
    return written == static_cast<ssize_t>(line.size()) && closed ? TRUE : FALSE;
}
