// The program as `cmake --install` lays it out under a prefix of its own: started from there with
// fresh directories while the build tree is hidden from it, it shows its panel and answers a call
// from the installed kexora-line; the companion programs explain themselves without a warning;
// the print queue's backend and install step work for the installed program and take jobs only
// from users CUPS has authenticated; the session service starts it again after a failure.
#include "tests/servers/KexoraProcessFixture.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/StoredInbox.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class InstalledProgram : public kx::test::KexoraProcessFixture
{
protected:
    void SetUp() override
    {
        KexoraProcessFixture::SetUp();
        ASSERT_TRUE(m_prefix.isValid());
        ASSERT_FALSE(m_prefix.path().startsWith(KX_BUILD_TREE "/"));
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(KX_CMAKE,
                      {"--install", KX_BUILD_TREE, "--strip", "--prefix", m_prefix.path()});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().constData();
    }

    QString Installed(const QString& path) const { return m_prefix.filePath(path); }

    // Starts an installed program in a mount namespace of its own, where an empty folder lies
    // over the build tree, so that nothing of the build can stand in for what the install left
    // out. Outside root, a user namespace maps the user to root for the mount.
    QProcess& StartWithoutBuildTree(const QString& program,
                                    const std::optional<QProcessEnvironment>& env = std::nullopt)
    {
        QStringList arguments{"--mount"};
        if (::getuid() != 0)
            arguments = QStringList{"--user", "--map-root-user", "--mount"};
        arguments << "--"
                  << "sh"
                  << "-c"
                  << R"(mount -t tmpfs none "$0" && exec "$1")" << KX_BUILD_TREE << program;
        return Start("unshare", arguments, env);
    }

    // Runs a program to its end with the environment given; its exit code, or -1.
    int RunWith(const QProcessEnvironment& env, const QString& program, const QStringList& args,
                QByteArray* output = nullptr, const QByteArray& input = {})
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForStarted(10000))
            return -1;
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        if (output)
            *output = process.readAllStandardOutput() + process.readAllStandardError();
        return process.exitCode();
    }

    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_prefix;
};

TEST_F(InstalledProgram, RunsFromItsPrefixAloneAndAnswersACall)
{
    QProcess& kexora = StartWithoutBuildTree(Installed("bin/kexora"));
    ASSERT_TRUE(WaitForOutput(kexora, "running")) << Output(kexora).toStdString();
    // The panel's first run made the first mailbox, and the shipped greetings and sounds came
    // from the prefix into the data directory.
    EXPECT_TRUE(QFileInfo(m_dir.Path("data/00000000.mbx")).isDir());
    for (const char* sound : {"Default System Greeting.wav", "On-Hold Music.wav", "ModRing.wav"})
        EXPECT_TRUE(QFileInfo::exists(m_dir.Path("data/") + sound)) << sound;

    // A caller leaves a message: the greeting and the prompts are the installed ones.
    EXPECT_EQ(Run(Installed("bin/kexora-line"), {"--number", "5550100", "call", "--listen", "8",
                                                 "--play", Voice(2), "--listen", "0"}),
              0);
    Terminate(kexora, Installed("bin/kexora-send"));
    EXPECT_FALSE(Output(kexora).contains("cannot be found")) << Output(kexora).toStdString();
    EXPECT_EQ(StoredInboxSize(QDir(m_dir.Root())), 1u);
}

// Installed into the user's own ~/.local, the program's files lie beside the user's data folder
// ($XDG_DATA_HOME/kexora, that is ~/.local/share/kexora), never in it: the data folder holds only
// what the program made there, and the program adds nothing to its own files.
TEST_F(InstalledProgram, InTheUsersOwnPrefixItsFilesAndTheUsersDataStayApart)
{
    const QDir shipped(Installed("share/kexora-program"));
    ASSERT_TRUE(shipped.exists("kexora.kxr"));
    const QStringList shippedBefore = shipped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QProcessEnvironment env = m_env;
    env.remove("KEXORA_DATA_DIR");
    env.insert("XDG_DATA_HOME", Installed("share"));

    QProcess& kexora = StartWithoutBuildTree(Installed("bin/kexora"), env);
    ASSERT_TRUE(WaitForOutput(kexora, "running")) << Output(kexora).toStdString();
    Terminate(kexora, Installed("bin/kexora-send"));

    const QDir data(Installed("share/kexora"));
    EXPECT_TRUE(QFileInfo(data.filePath("00000000.mbx")).isDir());
    EXPECT_TRUE(data.exists("Default System Greeting.wav"));
    for (const QString& entry : shippedBefore)
        EXPECT_FALSE(data.exists(entry)) << entry.toStdString();
    EXPECT_EQ(shipped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), shippedBefore);
}

TEST_F(InstalledProgram, CompanionProgramsExplainThemselvesWithoutAWarning)
{
    QProcessEnvironment env = m_env;
    env.remove("XDG_RUNTIME_DIR");
    env.remove("QT_QPA_PLATFORM");
    for (const char* program : {"kexora-line", "kexora-send", "kexora-print"}) {
        SCOPED_TRACE(program);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(Installed(QStringLiteral("bin/") + program), {"--help"});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(process.readAllStandardOutput().startsWith("Usage: "));
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
        EXPECT_TRUE(
            QFileInfo::exists(Installed(QStringLiteral("share/man/man1/%1.1.gz").arg(program))));
    }
    EXPECT_TRUE(QFileInfo::exists(Installed("share/man/man1/kexora.1.gz")));
    EXPECT_TRUE(QFileInfo::exists(Installed("share/man/man8/kexora-install-cups-queue.8.gz")));
}

TEST_F(InstalledProgram, HoldsTheDesktopEntryItsIconsAndItsDescription)
{
    const QByteArray entry = Contents(Installed("share/applications/kexora.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=kexora\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nIcon=kexora\n"));
    for (const char* size : {"16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
        const QImage icon(
            Installed(QStringLiteral("share/icons/hicolor/%1/apps/kexora.png").arg(size)));
        EXPECT_EQ(QStringLiteral("%1x%2").arg(icon.width()).arg(icon.height()), size);
    }
    EXPECT_TRUE(QFileInfo::exists(Installed("share/icons/hicolor/scalable/apps/kexora.svg")));
    EXPECT_TRUE(Contents(Installed("share/metainfo/org.kexora.kexora.metainfo.xml"))
                    .contains("<launchable type=\"desktop-id\">kexora.desktop</launchable>"));
}

// No user manager runs in the test's sandbox (systemd --user needs a system booted with
// systemd), so the unit is checked by systemd's own verifier and its start and restart rule are
// played out here: the program it starts is killed while a caller speaks, which its Restart= counts
// as a failure, and the program started again the same way answers the next call and has filed the
// message the kill cut short.
TEST_F(InstalledProgram, TheSessionServiceStartsTheProgramAgainAfterAFailure)
{
    const QString unit = Installed("lib/systemd/user/kexora.service");
    const QByteArray text = Contents(unit);
    EXPECT_TRUE(text.contains("\nExecStart=" + Installed("bin/kexora").toUtf8() + "\n"))
        << text.constData();
    EXPECT_TRUE(text.contains("\nRestart=on-failure\n"));
    EXPECT_TRUE(text.contains("\nWantedBy=graphical-session.target\n"));
    QByteArray verified;
    EXPECT_EQ(RunWith(m_env, "systemd-analyze", {"--user", "--man=no", "verify", unit}, &verified),
              0);
    EXPECT_TRUE(verified.isEmpty()) << verified.constData();
    const QByteArray autostart =
        Contents(Installed("share/kexora-program/kexora-autostart.desktop"));
    EXPECT_TRUE(autostart.contains("\nExec=systemctl --user start kexora.service\n"))
        << autostart.constData();

    const QRegularExpression exec("\nExecStart=(\\S+)\n");
    const QString program = exec.match(QString::fromUtf8(text)).captured(1);
    ASSERT_FALSE(program.isEmpty());
    QProcess* kexora = &StartWithoutBuildTree(program);
    ASSERT_TRUE(WaitForOutput(*kexora, "running")) << Output(*kexora).toStdString();
    QProcess& caller = Start(Installed("bin/kexora-line"),
                             {"--realtime", "--number", "5550100", "call", "--play", Voice(30)});
    // The greeting has played and the recording the journal names holds two seconds of the
    // caller's voice when the program is killed.
    ASSERT_TRUE(WaitLooking([&] {
        const QList<QByteArray> fields = Contents(m_dir.Path("data/INCOMING.LST")).split('\t');
        const QString path =
            fields.size() < 3
                ? QString()
                : QString::fromUtf8(fields[2]).replace("<<DefDir>>", m_dir.Path("data"));
        return !path.isEmpty() && QFileInfo(path).size() > 2 * 8000 * 2;
    })) << Output(*kexora).toStdString();
    kexora->kill();
    ASSERT_TRUE(WaitForExit(*kexora));
    EXPECT_EQ(kexora->exitStatus(), QProcess::CrashExit); // a failure for Restart=on-failure
    ASSERT_TRUE(WaitForExit(caller));

    kexora = &StartWithoutBuildTree(program);
    ASSERT_TRUE(WaitForOutput(*kexora, "running")) << Output(*kexora).toStdString();
    EXPECT_EQ(Run(Installed("bin/kexora-line"), {"--number", "5550101", "call", "--listen", "8",
                                                 "--play", Voice(2), "--listen", "0"}),
              0);
    Terminate(*kexora, Installed("bin/kexora-send"));
    EXPECT_EQ(StoredInboxSize(QDir(m_dir.Root())), 2u);
}

// The backend as CUPS runs it, with the installed intake replaced by a script that keeps what it
// was given: a job reaches the intake only through a queue that authenticates its users.
TEST_F(InstalledProgram, PrintBackendHandsOnlyAuthenticatedQueuesJobsToTheIntake)
{
    const QString intake = Installed("bin/kexora-print");
    const QString received = m_dir.Path("received");
    ASSERT_TRUE(QFile::remove(intake));
    {
        QFile script(intake);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // A job titled "Unknown" is one it cannot convert, as kexora-print says so.
        script.write(QStringLiteral("#!/bin/sh\n{ echo \"$@\"; cat; } >'%1'\n"
                                    "[ \"$2\" = Unknown ] || exit 0\n"
                                    "echo 'kexora-print: documents of this kind cannot be turned "
                                    "into fax pages' >&2\nexit 3\n")
                         .arg(received)
                         .toUtf8());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(intake).constData(), 0755), 0);
    const QString user = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);

    const struct
    {
        const char* device; // the queue's device URI, as CUPS hands it to the backend
        QString user;
        bool handed;
        QString title = "Letter";
        // What the backend tells CUPS when it ends the job.
        const char* reason = "ERROR: ";
    } cases[] = {
        {"kexora:/authenticated", user, true, "Letter", "INFO: the fax is in Kexora"},
        {"kexora:/", user, false}, // a queue of an older install, which took any user's word
        {nullptr, user, false},
        {"kexora:/authenticated", "-rf", false},
        {"kexora:/authenticated", "no such user", false},
        {"kexora:/authenticated", "nosuchuser-kx", false},
        // The intake's own reason, whatever it is, goes to the job's status.
        {"kexora:/authenticated", user, true, "Unknown",
         "ERROR: documents of this kind cannot be turned into fax pages\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device ? c.device : "(none)") + " " + c.user.toStdString() +
                     " " + c.title.toStdString());
        QFile::remove(received);
        QProcessEnvironment env;
        env.insert("PATH", "/usr/sbin:/usr/bin:/sbin:/bin");
        if (c.device)
            env.insert("DEVICE_URI", c.device);
        QByteArray log;
        const int status = RunWith(env, Installed("libexec/kexora/kexora-fax-backend"),
                                   {"7", c.user, c.title, "1", ""}, &log, "%!PS\n");
        const bool taken = c.handed && c.title == "Letter";
        EXPECT_EQ(status, taken ? 0 : 5) << log.constData();
        EXPECT_EQ(QFileInfo::exists(received), c.handed);
        if (c.handed) {
            EXPECT_EQ(Contents(received), "--title " + c.title.toUtf8() + " -\n%!PS\n");
        }
        EXPECT_TRUE(log.startsWith(c.reason)) << log.constData();
    }
    QByteArray listing;
    EXPECT_EQ(RunWith(QProcessEnvironment(), Installed("libexec/kexora/kexora-fax-backend"), {},
                      &listing),
              0);
    EXPECT_TRUE(listing.startsWith("direct kexora ")) << listing.constData();
}

// The queue's install step against a CUPS of the test's own: its backend folder, and an lpadmin
// that notes its arguments.
TEST_F(InstalledProgram, QueueInstallPutsTheQueueUnderTheAuthenticatedPolicyAndRemovesIt)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "the queue's install step runs as root only";
    const QString cups = m_dir.Path("cups");
    const QString bin = m_dir.Path("fake-bin");
    const QString calls = m_dir.Path("calls");
    for (const QString& dir : {cups + "/backend", bin})
        ASSERT_TRUE(QDir().mkpath(dir));
    {
        QFile lpadmin(bin + "/lpadmin");
        ASSERT_TRUE(lpadmin.open(QIODevice::WriteOnly));
        lpadmin.write(QStringLiteral("#!/bin/sh\necho \"$@\" >>'%1'\n").arg(calls).toUtf8());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(bin + "/lpadmin").constData(), 0755), 0);
    QProcessEnvironment env;
    env.insert("PATH", bin + ":/usr/sbin:/usr/bin:/sbin:/bin");
    env.insert("CUPS_SERVERBIN", cups);
    const QString step = Installed("sbin/kexora-install-cups-queue");
    const QString backend = Installed("libexec/kexora/kexora-fax-backend");

    QByteArray output;
    ASSERT_EQ(RunWith(env, step, {}, &output), 0) << output.constData();
    EXPECT_EQ(Contents(calls),
              "-p Kexora_Fax -D Kexora Fax -L Kexora -E -v kexora:/authenticated "
              "-m raw -o printer-op-policy=authenticated -o printer-is-shared=false "
              "-o job-cancel-after-default=2147483647\n");
    // The installed backend is the prefix's, for root alone, and hands jobs to the prefix's intake.
    EXPECT_EQ(Contents(cups + "/backend/kexora"), Contents(backend));
    struct stat installed
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(cups + "/backend/kexora").constData(), &installed), 0);
    EXPECT_EQ(installed.st_mode & 07777, 0700u);
    EXPECT_TRUE(Contents(backend).contains("intake=\"" +
                                           QFile::encodeName(Installed("bin/kexora-print")) + '"'));

    ASSERT_EQ(RunWith(env, step, {"--remove"}, &output), 0) << output.constData();
    EXPECT_FALSE(QFileInfo::exists(cups + "/backend/kexora"));
    EXPECT_TRUE(Contents(calls).endsWith("\n-x Kexora_Fax\n"));
}

} // namespace
