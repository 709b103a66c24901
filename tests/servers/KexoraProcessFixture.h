// The kexora program and the programs around it (kexora-send, kexora-line, the test client, a
// sound server) as processes of a test: fresh private directories (TestIsolation), which the
// test process uses too, so that what it writes or reads in the registry and the store is the
// program's; the output of each program collected as it comes; whatever a failed test left
// running killed at its end.
#pragma once

#include "platform/win/Wait.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kx::test {

class KexoraProcessFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        // The programs started get the test's directories.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void TearDown() override
    {
        for (const auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // A directory of the test's, private as the program keeps its own, named by the
    // environment variable for the programs and the test process.
    void UseDirectory(const char* variable, const char* dir)
    {
        const QString path = m_dir.Path(dir);
        ASSERT_TRUE(QDir().mkpath(path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env.insert(variable, path);
        qputenv(variable, path.toUtf8());
    }

    // A steady tone of the given length, as a file to play: a caller's voice.
    QString Voice(int seconds)
    {
        const QString path = m_dir.Path(QString("voice-%1.wav").arg(seconds));
        if (!QFile::exists(path)) {
            EXPECT_TRUE(WriteToneFile(path, 440, seconds * 1000)) << path.toStdString();
        }
        return path;
    }

    // Starts a program with the test's environment, or the one given.
    QProcess& Start(const QString& program, const QStringList& arguments,
                    const std::optional<QProcessEnvironment>& env = std::nullopt)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env.value_or(m_env));
        process->setProcessChannelMode(QProcess::MergedChannels);
        QProcess* raw = process.get();
        m_output[raw];
        QObject::connect(raw, &QProcess::readyRead,
                         [this, raw] { m_output[raw] += raw->readAll(); });
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(10000)) << program.toStdString();
        m_processes.push_back(std::move(process));
        return *raw;
    }
    QProcess& StartKexora()
    {
        QProcess& kexora = Start(KEXORA_EXE, {});
        EXPECT_TRUE(WaitForOutput(kexora, "running")) << Output(kexora).toStdString();
        return kexora;
    }
    bool WaitForOutput(QProcess& process, const QByteArray& text)
    {
        return kx::WaitUntil([&] { return m_output[&process].contains(text); },
                             std::chrono::seconds(60)) == kx::WaitResult::Satisfied;
    }
    static bool WaitForExit(QProcess& process)
    {
        return kx::WaitUntil([&] { return process.state() == QProcess::NotRunning; },
                             std::chrono::seconds(90)) == kx::WaitResult::Satisfied;
    }
    // Waits for what no event of this process announces (another program's state): a timer
    // wakes the wait to look again.
    static bool WaitLooking(const std::function<bool()>& condition)
    {
        QTimer look;
        look.start(std::chrono::milliseconds(50));
        return kx::WaitUntil(condition, std::chrono::seconds(30)) == kx::WaitResult::Satisfied;
    }
    // Runs a program to its end; its exit code, or -1 when it did not end normally.
    int Run(const QString& program, const QStringList& arguments)
    {
        QProcess& process = Start(program, arguments);
        if (!WaitForExit(process) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
    QString Output(QProcess& process) { return QString::fromUtf8(m_output[&process]); }
    // Ends the program through its dialog server, as another program of the user's would.
    void Terminate(QProcess& kexora, const QString& send = KEXORA_SEND_PROGRAM)
    {
        EXPECT_EQ(Run(send, {"DialogServerWindow", "kexoraTerminate"}), 0);
        ASSERT_TRUE(WaitForExit(kexora));
        EXPECT_EQ(kexora.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kexora.exitCode(), 0) << Output(kexora).toStdString();
    }

    TestIsolation m_dir; // fresh data, configuration and runtime directories for each test
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::map<QProcess*, QByteArray> m_output;
};

} // namespace kx::test
