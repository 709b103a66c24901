// The kexora-line program itself against the system's end of the line in this process: its
// output, its exit status, and its clear failure when the system is not there.
#include "platform/dsp/DtmfReceiver.h"
#include "platform/line/CLineProvider.h"
#include "tests/platform/line/LineTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The program with this process's environment, or with the one given.
ProgramRun runKexoraLine(const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KEXORA_LINE_PROGRAM), arguments);
    ProgramRun run;
    const bool ended =
        waitFor([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(10));
    EXPECT_TRUE(ended);
    if (!ended)
        process.kill();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

TEST(KexoraLineProgram, CallsTheSystemWithCallerIdAndTouchTones)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CLineProvider provider(dir.path(), {"Test Line"});
    CVirtualLine* line = provider.virtualLine("test line").value();
    ASSERT_TRUE(line->open().ok());
    QString callerId;
    QObject::connect(
        line, &CVirtualLine::callerIdReceived,
        [&](const QString& number, const QString& name) { callerId = number + "/" + name; });
    QObject::connect(line, &CVirtualLine::ringing, [&](int n) {
        if (n == 2) {
            EXPECT_TRUE(line->answer().ok());
        }
    });
    kx::dsp::DtmfReceiver ears;
    std::string heard;
    line->setAudioHandler([&](const LineAudioFrame& in) {
        heard += ears.process(in);
        return LineAudioFrame{};
    });

    const ProgramRun run =
        runKexoraLine({"--runtime-dir", dir.path(), "--line", "Test Line", "call", "--number",
                       "5551234", "--name", "Ann", "--tones", "42#", "--listen", "0.5"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(callerId, "5551234/Ann");
    EXPECT_EQ(heard, "42#");
    EXPECT_TRUE(run.out.contains("the system answered")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("hung up"));
}

TEST(KexoraLineProgram, FailsClearlyWhenTheSystemIsNotThereOrTheCommandLineIsWrong)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProgramRun absent = runKexoraLine({"--runtime-dir", dir.path(), "call"});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_TRUE(absent.err.contains("is Kexora running?")) << absent.err.toStdString();

    const ProgramRun wrong = runKexoraLine({"ring"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.startsWith("kexora-line: ")) << wrong.err.toStdString();

    const ProgramRun help = runKexoraLine({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--realtime"));
}

// kexora-line starts for every call that people and the tests make, and the loader maps,
// relocates and initialises each library a program names, and each of their own: the far end
// names only what it calls, which is neither Qt's picture and window library nor its network
// library (with their chains) nor SQLite.
TEST(KexoraLineProgram, LoadsNoLibraryTheFarEndDoesNotCall)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The loader lists the objects it loads for the program and stops there.
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    const ProgramRun listed = runKexoraLine({"--help"}, environment);
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_TRUE(listed.out.contains("libQt6Core.so")) << listed.out.toStdString();
    for (const char* library : {"libQt6Gui.so", "libQt6Network.so", "libsqlite3.so", "libX11.so"})
        EXPECT_FALSE(listed.out.contains(QLatin1String(library))) << listed.out.toStdString();
}
