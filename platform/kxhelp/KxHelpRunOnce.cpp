// The run-once entry: a desktop autostart entry that starts the program at the next logon and that
// the started program removes.
#include "platform/file/CDurableFile.h"
#include "platform/kxhelp/kxhelp.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Quotes an argument for an Exec line: inside double quotes '"', '`', '$' and '\' are escaped,
// then the value's backslashes once more (the desktop file's own string rule), and '%' is doubled.
std::string execArgument(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '%')
            escaped += "%%";
        else
            escaped += c;
    }
    return escaped;
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

std::string kxhelpRunOnceFile(std::string_view name)
{
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    // Only letters, digits, '-', '_' and '.' reach the file name.
    std::string file;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        file += plain ? c : '-';
    }
    if (file.empty() || file.front() == '.')
        file.insert(file.begin(), 'x');
    return (dir + QStringLiteral("/autostart/")).toStdString() + file + "-runonce.desktop";
}

BOOL kxhelpSetupRunOnce(std::string_view name, std::string_view program, std::string_view argument)
{
    if (hasLineBreak(name) || hasLineBreak(program) || hasLineBreak(argument))
        return FALSE;
    const QString path = QString::fromStdString(kxhelpRunOnceFile(name));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return FALSE;
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + std::string(name) +
                        "\nExec=" + execArgument(program);
    if (!argument.empty())
        entry += " " + execArgument(argument);
    entry += "\nX-GNOME-Autostart-enabled=true\nNoDisplay=true\n";
    return kx::SaveFileDurably(path,
                               QByteArrayView(entry.data(), static_cast<qsizetype>(entry.size())))
               ? TRUE
               : FALSE;
}

BOOL kxhelpRemoveRunOnce(std::string_view name)
{
    const QString path = QString::fromStdString(kxhelpRunOnceFile(name));
    return !QFile::exists(path) || QFile::remove(path) ? TRUE : FALSE;
}
