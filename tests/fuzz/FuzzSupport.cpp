/*
 * Keeps one scratch directory and one Qt application for the whole process, and turns any failed
 * check, its own file writes included, into an abort.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace kx::fuzz {

namespace {

// Qt keeps references to these, so they must outlive the application object.
int g_argc = 1;
char g_name[] = "kx_fuzz";
char* g_argv[] = {g_name, nullptr};
// Never destroyed: libFuzzer ends the process with exit(), after Qt's own statics are gone.
QCoreApplication* g_app = nullptr;

} // namespace

void Expect(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString ScratchPath(const QString& name)
{
    static QTemporaryDir scratch;
    Expect(scratch.isValid(), "a scratch directory can be made");
    return scratch.filePath(name);
}

QString WriteInput(const QByteArray& input, const QString& name)
{
    const QString path = ScratchPath(name);
    // Truncating drops the tail of a longer earlier input under the same name; the file is flushed
    // and closed on return, before the caller opens it.
    QFile file(path);
    Expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input can be written");
    Expect(file.write(input) == input.size(), "the whole input is written");
    return path;
}

void StartCoreApplication()
{
    if (!g_app)
        g_app = new QCoreApplication(g_argc, g_argv);
}

void StartGuiApplication()
{
    if (!g_app) {
        // Must be set before the constructor, which picks the platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        g_app = new QGuiApplication(g_argc, g_argv);
    }
}

} // namespace kx::fuzz
