// Names in one process: registered messages, atoms, FindWindow and the runtime directory.
#include "RecordingWnd.h"
#include "WinTestFixture.h"
#include "platform/win/CSingleInstanceLock.h"
#include "platform/win/RuntimeDirectory.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

using NamesTest = WinTest;

// Checks what names do for windows, messages and atoms in one process, and where the directory
// behind them lies. The fixture points XDG_RUNTIME_DIR at a new temporary directory before a test
// and puts the old value back after it, so registered ids and window entries start from nothing.
// Tests that move the directory do it by changing the environment between calls, and the next call
// has to follow. Comparisons ignore case throughout.
TEST_F(NamesTest, RegisteredMessagesIgnoreCaseAndStartAt0xC000)
{
    // The exact value 0xC000 can be expected only because the fixture's table is empty: the first
    // name registered gets the first id of the range.
    const UINT first = RegisterWindowMessage("kexoraFloatControlPanel");
    EXPECT_EQ(first, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("KEXORAFLOATCONTROLPANEL"), first);
    const UINT second = RegisterWindowMessage("kexoraIsOffHook");
    EXPECT_NE(second, first);
    EXPECT_GE(second, 0xC000u);
    // An empty name is not registered, and 0 is the failure answer.
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(GetRegisteredMessageName(second), "kexoraIsOffHook");
    // The lookup finds nothing in two cases: an id below the registered range, and one inside it
    // (0xFFF0) that was not handed out.
    EXPECT_FALSE(GetRegisteredMessageName(WM_USER + 1));
    EXPECT_FALSE(GetRegisteredMessageName(0xFFF0));
}

TEST_F(NamesTest, RegisteredMessageTableOutlivesTheCacheOfOneDirectory)
{
    // First name in the fixture's directory, so this is 0xC000, the same number "KxOther" gets in
    // the other directory.
    const UINT id = RegisterWindowMessage("KxStable");
    const QByteArray first = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir other;
    qputenv("XDG_RUNTIME_DIR", other.path().toLocal8Bit());
    EXPECT_EQ(RegisterWindowMessage("KxOther"), 0xC000u); // a fresh table
    qputenv("XDG_RUNTIME_DIR", first);
    EXPECT_EQ(RegisterWindowMessage("kxstable"), id); // read back from the file
    // "KxOther" was 0xC000 in the other directory and is 0xC001 here, so an id has a meaning only
    // within its own directory.
    EXPECT_EQ(RegisterWindowMessage("KxOther"), id + 1);
}

TEST_F(NamesTest, AtomsAreCountedAndFoundWithoutCase)
{
    const ATOM atom = GlobalAddAtom("C:/Fax/List.txt");
    ASSERT_GE(atom, 0xC000);
    // The second add differs only in case, so it returns the same atom and raises its count to 2.
    // The spelling of the first add is the one kept.
    EXPECT_EQ(GlobalAddAtom("c:/fax/list.txt"), atom);
    EXPECT_EQ(GlobalGetAtomName(atom), "C:/Fax/List.txt");
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalGetAtomName(atom), "C:/Fax/List.txt"); // still added once more
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_FALSE(GlobalGetAtomName(atom));
    // A delete answers 0 on success and the atom itself on failure, here because its count has
    // already run out.
    EXPECT_EQ(GlobalDeleteAtom(atom), atom);
    EXPECT_EQ(GlobalAddAtom(""), 0);
    // The limit is 255 characters: 256 is refused with 0, while 255 is accepted just below.
    EXPECT_EQ(GlobalAddAtom(std::string(256, 'x')), 0);
    const ATOM longest = GlobalAddAtom(std::string(255, 'x'));
    EXPECT_NE(longest, 0);
    GlobalDeleteAtom(longest);
}

TEST_F(NamesTest, FindWindowByNameInThisProcess)
{
    CRecordingWnd server;
    CRecordingWnd child;
    ASSERT_TRUE(server.CreateHidden("DialogServerWindow"));
    ASSERT_TRUE(child.CreateHidden("ChildOnly", server.GetSafeHwnd()));
    EXPECT_EQ(FindWindow("dialogserverwindow"), server.GetSafeHwnd());
    EXPECT_FALSE(FindWindow("ChildOnly")); // only top-level windows are found by name
    EXPECT_FALSE(FindWindow("NoSuchWindow"));
    EXPECT_FALSE(FindWindow(""));
    EXPECT_EQ(server.GetWindowName(), "DialogServerWindow");
    // The name has to be gone as soon as this returns, since no message loop runs before the next
    // lookup.
    server.DestroyWindow();
    EXPECT_FALSE(FindWindow("DialogServerWindow"));
}

TEST_F(NamesTest, WindowNamesCannotLeaveTheRuntimeDirectory)
{
    CRecordingWnd sneaky;
    ASSERT_TRUE(sneaky.CreateHidden("../../etc/Evil Name"));
    const QString directory = QString::fromStdString(kx::RuntimeDirectory().value());
    // QDir::System adds sockets and other special files, which QDir::Files alone leaves out.
    const QStringList entries = QDir(directory).entryList(QDir::System | QDir::Files);
    // The name is lower-cased and its dots, slashes and space become percent codes, so it stays
    // one file name and cannot climb out by "..".
    EXPECT_TRUE(entries.contains("%2E%2E%2F%2E%2E%2Fetc%2Fevil%20name.wnd"))
        << entries.join(",").toStdString();
    EXPECT_EQ(FindWindow("../../ETC/evil name"), sneaky.GetSafeHwnd());
    CRecordingWnd tooLong;
    // A name of 120 characters is refused, not shortened.
    EXPECT_EQ(tooLong.CreateHidden(std::string(120, 'n')).error(), kx::WinError::InvalidName);
}

TEST_F(NamesTest, RuntimeDirectoryIsPrivateAndRefusesLinks)
{
    const auto directory = kx::RuntimeDirectory();
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory.value(), m_runtime.path().toStdString() + "/kexora");
    struct stat info
    {
    };
    // lstat looks at the entry itself, so a link would not pass on the strength of its target's
    // mode.
    ASSERT_EQ(::lstat(directory.value().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ::chmod(directory.value().c_str(), 0755);
    // A directory that already exists with the looser mode 0755 is accepted, but the call sets it
    // back to 0700.
    ASSERT_TRUE(kx::RuntimeDirectory());
    ASSERT_EQ(::lstat(directory.value().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A link planted where the directory should be is refused, not followed.
    QTemporaryDir planted;
    // The link leads to a real directory, so the refusal comes from its being a link and not from
    // a missing target.
    QTemporaryDir target;
    ASSERT_TRUE(QFile::link(target.path(), planted.path() + "/kexora"));
    qputenv("XDG_RUNTIME_DIR", planted.path().toLocal8Bit());
    EXPECT_EQ(kx::RuntimeDirectory().error(), kx::WinError::NoRuntimeDirectory);
    CRecordingWnd window;
    EXPECT_EQ(window.CreateHidden("Anything").error(), kx::WinError::NoRuntimeDirectory);
    CSingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire("Kexora").error(), kx::WinError::NoRuntimeDirectory);
}

TEST_F(NamesTest, WithoutARuntimeDirectoryTheUsersCacheServesNotTmp)
{
    // The process's own home and cache come back at the end, whatever the test did to them.
    struct Restore
    {
        // These initialisers read the environment when the object is built, which must come before
        // the first change below.
        QByteArray home = qgetenv("HOME");
        QByteArray cache = qgetenv("XDG_CACHE_HOME");
        // qgetenv gives an empty array for unset and for empty alike, so this flag is needed to
        // tell them apart.
        bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        // Being a destructor, this also runs when a failed ASSERT leaves the test early.
        ~Restore()
        {
            qputenv("HOME", home);
            hadCache ? qputenv("XDG_CACHE_HOME", cache) : qunsetenv("XDG_CACHE_HOME");
        }
    } restore;
    qunsetenv("XDG_RUNTIME_DIR");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    struct Case
    {
        const char* cacheHome; // XDG_CACHE_HOME, null for unset
        QString expected;
    };
    // Unset, relative and empty all count as no cache directory, so each falls back to .cache
    // under HOME.
    const Case cases[] = {
        {nullptr, home.path() + "/.cache/kexora-runtime"},
        {"relative/cache", home.path() + "/.cache/kexora-runtime"},
        {"", home.path() + "/.cache/kexora-runtime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cacheHome ? c.cacheHome : "(unset)");
        if (c.cacheHome)
            qputenv("XDG_CACHE_HOME", c.cacheHome);
        else
            qunsetenv("XDG_CACHE_HOME");
        const auto directory = kx::RuntimeDirectory();
        ASSERT_TRUE(directory);
        EXPECT_EQ(QString::fromStdString(directory.value()), c.expected);
    }
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    // An absolute XDG_CACHE_HOME wins over HOME, which is still set here.
    EXPECT_EQ(QString::fromStdString(kx::RuntimeDirectory().value()),
              cache.path() + "/kexora-runtime");
    qunsetenv("XDG_CACHE_HOME");
    // Another user's /tmp/kexora-<uid> no longer matters; a home that cannot be found does.
    qunsetenv("HOME");
    EXPECT_EQ(kx::RuntimeDirectory().error(), kx::WinError::NoRuntimeDirectory);
}
