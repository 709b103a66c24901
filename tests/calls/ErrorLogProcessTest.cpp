// Failures the user should know of reach the error log KEXORA.ERR, read after the real program
// ended: a call the call log cannot store, a sound card that cannot play, a save the disk
// refused, calls left unanswered for lack of disk space.
#include "platform/kxhelp/kxhelp.h"
#include "tests/calls/CallerProcessFixture.h"

#include <sqlite3.h>

namespace {

using kx::test::CallerReport;

class ErrorLogProcessTest : public kx::test::CallerProcessFixture
{
protected:
    QString ErrorLog()
    {
        QFile log(m_dir.Path("data/KEXORA.ERR"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // A caller who leaves a short message and hangs up.
    CallerReport LeaveMessage()
    {
        return Call({"--listen", "1", "--play", Voice(2), "--listen", "0"});
    }
};

TEST_F(ErrorLogProcessTest, ACallTheCallLogCannotStoreIsInTheErrorLog)
{
    Prepare(Mode::AnsweringMachine, {});
    QProcess& kexora = StartKexora();
    // The call log's file loses its table while the program has it open.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_dir.Path("data/CALLLOG.DB").toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE calls", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    const CallerReport caller = LeaveMessage();
    EXPECT_EQ(caller.exitCode, 0) << caller.output.toStdString();
    Terminate(kexora);
    // Said once, though each change of the call failed to store.
    EXPECT_EQ(ErrorLog().count("The call log could not store a call"), 1)
        << ErrorLog().toStdString();
}

TEST_F(ErrorLogProcessTest, ARingTheSoundCardCannotPlayIsInTheErrorLog)
{
    Prepare(Mode::AnsweringMachine, {});
    // The panel rings on the computer; there is no sound server to ring on.
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "PAFOnRing", 1));
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "PAFWhen", 3));
    m_env.insert("PULSE_SERVER", m_dir.Path("run/no-sound-server"));
    QProcess& kexora = StartKexora();
    const CallerReport caller = LeaveMessage();
    EXPECT_EQ(caller.exitCode, 0) << caller.output.toStdString();
    Terminate(kexora);
    EXPECT_TRUE(ErrorLog().contains("The sound card cannot be used")) << ErrorLog().toStdString();
}

TEST_F(ErrorLogProcessTest, ASaveTheDiskRefusedIsInTheErrorLog)
{
    Prepare(Mode::AnsweringMachine, {});
    // The first write into the system mailbox's folder finds the disk full.
    m_env.insert("LD_PRELOAD", KX_WRITE_FAULT_SHIM);
    m_env.insert("KX_FAULT_FOLDER", m_dir.Path("data/00000000.mbx"));
    m_env.insert("KX_FAULT_NTH", "1");
    QProcess& kexora = StartKexora();
    const CallerReport caller = LeaveMessage();
    EXPECT_EQ(caller.exitCode, 0) << caller.output.toStdString();
    Terminate(kexora);
    EXPECT_TRUE(ErrorLog().contains("not saved")) << ErrorLog().toStdString();
}

TEST_F(ErrorLogProcessTest, EachCallUnansweredForLackOfDiskSpaceIsInTheErrorLog)
{
    Prepare(Mode::AnsweringMachine, {});
    // The data directory's disk has no room left while the marker file exists.
    const QString noSpace = m_dir.Path("data-disk-without-space");
    m_env.insert("LD_PRELOAD", KX_WRITE_FAULT_SHIM);
    m_env.insert("KX_FAULT_FOLDER", m_dir.Path("data"));
    m_env.insert("KX_FAULT_NO_SPACE_WHILE", noSpace);
    QFile marker(noSpace);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    QProcess& kexora = StartKexora();
    for (int call = 0; call < 2; ++call) {
        const CallerReport unanswered = Call({"--listen", "0"}, {"--rings", "4"});
        EXPECT_EQ(unanswered.exitCode, 1) << unanswered.output.toStdString();
    }
    // Room again: the next call is answered, and not logged.
    ASSERT_TRUE(QFile::remove(noSpace));
    const CallerReport answered = LeaveMessage();
    EXPECT_EQ(answered.exitCode, 0) << answered.output.toStdString();
    Terminate(kexora);
    EXPECT_EQ(ErrorLog().count("A call rang unanswered: the disk that holds the mailboxes"), 2)
        << ErrorLog().toStdString();
}

} // namespace
