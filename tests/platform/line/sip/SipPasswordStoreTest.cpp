// The SIP accounts' passwords against a real secret service: gnome-keyring from Debian on a
// session bus of the test's own (dbus-daemon), its login keyring made and unlocked with a
// password on its standard input; and without one, in the file beside the hive.
//
// The process keeps one session bus for its whole run (GIO keeps its connection), so the bus and
// the keyring are the test environment's, started before the first test. A test that locks the
// keyring comes last: nothing here can unlock it without the desktop's prompt.

#include "platform/line/sip/CSipPasswordStore.h"
#include "tests/platform/line/sip/SipPeers.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#undef signals
#include <libsecret/secret.h>

namespace {

using kx::test::endWithTheTest;
using kx::test::stopProcess;
using Keeper = CSipPasswordStore::Keeper;
using Error = CSipPasswordStore::Error;

// dbus-daemon and gnome-keyring-daemon, with their own home and runtime directories.
class CKeyringEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_home.path());

        m_bus.setProcessEnvironment(env);
        endWithTheTest(m_bus);
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(m_bus.waitForStarted(5000)) << "dbus-daemon does not start";
        ASSERT_TRUE(
            kx::test::waitFor([this] { return m_bus.canReadLine(); }, std::chrono::seconds(10)));
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        m_keyring.setProcessEnvironment(env);
        endWithTheTest(m_keyring);
        m_keyring.start("gnome-keyring-daemon",
                        {"--foreground", "--unlock", "--components=secrets"});
        ASSERT_TRUE(m_keyring.waitForStarted(5000)) << "gnome-keyring-daemon does not start";
        m_keyring.write("keyring-password");
        m_keyring.closeWriteChannel();
        ASSERT_TRUE(
            kx::test::waitFor([] { return CSipPasswordStore::keeper() == Keeper::SecretService; },
                              std::chrono::seconds(10)))
            << "gnome-keyring does not own the secret service's name";
    }
    void TearDown() override
    {
        resume();
        stopProcess(m_keyring);
        stopProcess(m_bus);
    }

    // Stops the keyring where it stands (SIGSTOP): the bus takes the questions put to it, and
    // nobody answers them, as when its prompt waits for a user who is away.
    void pause() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }

private:
    void signal(int number)
    {
        if (m_keyring.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(m_keyring.processId()), number);
    }

    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
};

CKeyringEnvironment* const g_keyring =
    static_cast<CKeyringEnvironment*>(::testing::AddGlobalTestEnvironment(new CKeyringEnvironment));

// The password the keyring holds for an account, read past the store.
std::optional<std::string> inKeyring(const char* account)
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.kexora.SipPassword";
        s.attributes[0] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    gchar* password =
        secret_password_lookup_sync(&schema, nullptr, nullptr, "account", account, nullptr);
    if (!password)
        return std::nullopt;
    std::optional<std::string> found(password);
    secret_password_free(password);
    return found;
}

// No session bus for as long as it lives: the store falls back to its file.
class CWithoutSessionBus
{
public:
    explicit CWithoutSessionBus(const QString& runtime)
        : m_address(qgetenv("DBUS_SESSION_BUS_ADDRESS")), m_runtime(qgetenv("XDG_RUNTIME_DIR"))
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    ~CWithoutSessionBus()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        qputenv("XDG_RUNTIME_DIR", m_runtime);
    }
    CWithoutSessionBus(const CWithoutSessionBus&) = delete;
    CWithoutSessionBus& operator=(const CWithoutSessionBus&) = delete;

private:
    QByteArray m_address;
    QByteArray m_runtime;
};

class SipPasswordStoreTest : public ::testing::Test
{
protected:
    QString directory() const { return m_dir.filePath("sip-secrets"); }
    CSipPasswordStore store() const { return CSipPasswordStore(directory().toStdString()); }

    QTemporaryDir m_dir;
};

TEST_F(SipPasswordStoreTest, TheSecretServiceKeepsEachAccountsPasswordAndNoFileHoldsIt)
{
    const CSipPasswordStore passwords = store();
    ASSERT_EQ(CSipPasswordStore::keeper(), Keeper::SecretService);
    ASSERT_TRUE(passwords.store("SIP Office", "office-secret"));
    ASSERT_TRUE(passwords.store("SIP Home", "home-secret"));
    EXPECT_EQ(inKeyring("SIP Office"), "office-secret");
    EXPECT_FALSE(QFile::exists(directory())) << "nothing is written beside the hive";

    const auto office = passwords.lookup("SIP Office");
    ASSERT_TRUE(office);
    EXPECT_EQ(office.value(), "office-secret");
    ASSERT_TRUE(passwords.store("SIP Office", "changed"));
    EXPECT_EQ(passwords.lookup("SIP Office").value(), "changed");
    EXPECT_EQ(passwords.lookup("SIP Home").value(), "home-secret");

    ASSERT_TRUE(passwords.remove("SIP Office"));
    EXPECT_EQ(inKeyring("SIP Office"), std::nullopt);
    const auto removed = passwords.lookup("SIP Office");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed.value(), std::nullopt);
    EXPECT_TRUE(passwords.remove("SIP Office")) << "forgetting what is gone succeeds";
    EXPECT_EQ(passwords.lookup("SIP Home").value(), "home-secret");
    ASSERT_TRUE(passwords.remove("SIP Home"));
}

TEST_F(SipPasswordStoreTest, WithoutASecretServiceThePasswordIsAPrivateFile)
{
    const CSipPasswordStore passwords = store();
    CWithoutSessionBus noBus(m_dir.path());
    ASSERT_EQ(CSipPasswordStore::keeper(), Keeper::File);
    ASSERT_TRUE(passwords.store("SIP Office", "office-secret"));
    const QFile file(QString::fromStdString(passwords.filePath("SIP Office")));
    EXPECT_EQ(file.permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFile(directory()).permissions() &
                  (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther | QFile::ExeGroup),
              QFile::Permissions());
    EXPECT_EQ(passwords.lookup("SIP Office").value(), "office-secret");
    EXPECT_EQ(inKeyring("SIP Office"), std::nullopt);
    ASSERT_TRUE(passwords.remove("SIP Office"));
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(passwords.lookup("SIP Office").value(), std::nullopt);
}

TEST_F(SipPasswordStoreTest, APasswordInAFileMovesIntoTheSecretServiceOnceItRuns)
{
    const CSipPasswordStore passwords = store();
    ASSERT_TRUE(passwords.store("SIP Office", "old-secret")); // in the keyring
    {
        // Saved again while the program ran without the keyring: the file has the newer one.
        CWithoutSessionBus noBus(m_dir.path());
        ASSERT_TRUE(passwords.store("SIP Office", "new-secret"));
    }
    const QString file = QString::fromStdString(passwords.filePath("SIP Office"));
    ASSERT_TRUE(QFile::exists(file));

    EXPECT_EQ(passwords.lookup("SIP Office").value(), "new-secret");
    EXPECT_EQ(inKeyring("SIP Office"), "new-secret");
    EXPECT_FALSE(QFile::exists(file)) << "the clear copy is gone once the keyring has it";
    EXPECT_EQ(passwords.lookup("SIP Office").value(), "new-secret");
    ASSERT_TRUE(passwords.remove("SIP Office"));
}

TEST_F(SipPasswordStoreTest, AKeyringThatDoesNotAnswerInTimeIsAClearErrorAndLosesNothing)
{
    ASSERT_TRUE(store().store("SIP Office", "office-secret"));
    const CSipPasswordStore impatient(directory().toStdString(), std::chrono::milliseconds(200));
    g_keyring->pause();
    const auto looked = impatient.lookup("SIP Office");
    const auto stored = impatient.store("SIP Office", "changed");
    const auto removed = impatient.remove("SIP Office");
    g_keyring->resume();
    const auto errorOf = [](const auto& result) {
        return result.ok() ? std::nullopt : std::optional(result.error());
    };
    EXPECT_EQ(errorOf(looked), Error::ServiceTimedOut);
    EXPECT_EQ(errorOf(stored), Error::ServiceTimedOut);
    EXPECT_EQ(errorOf(removed), Error::ServiceTimedOut);
    EXPECT_FALSE(QFile::exists(directory())) << "no password goes to a file instead";
    // The keyring answers again, with the password it had: the questions given up write nothing
    // once it gets to them.
    EXPECT_EQ(store().lookup("SIP Office").value(), "office-secret");
    ASSERT_TRUE(store().remove("SIP Office"));
}

// Last: the keyring stays locked for the rest of the process.
TEST_F(SipPasswordStoreTest, ALockedKeyringIsAClearErrorAndLosesNothing)
{
    const CSipPasswordStore passwords = store();
    ASSERT_TRUE(passwords.store("SIP Office", "office-secret"));
    {
        CWithoutSessionBus noBus(m_dir.path());
        ASSERT_TRUE(passwords.store("SIP Home", "home-secret"));
    }
    const QString homeFile = QString::fromStdString(passwords.filePath("SIP Home"));

    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
    ASSERT_NE(collection, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    ASSERT_GE(secret_service_lock_sync(service, objects, nullptr, nullptr, nullptr), 1);
    g_list_free(objects);
    g_object_unref(service);
    ASSERT_TRUE(secret_collection_get_locked(collection));
    g_object_unref(collection);

    // Nobody answers the prompt to unlock it here: each question ends, with its reason.
    const auto stored = passwords.store("SIP Office", "changed");
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), Error::ServiceLocked);
    const auto office = passwords.lookup("SIP Office");
    ASSERT_FALSE(office);
    EXPECT_EQ(office.error(), Error::ServiceLocked);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(passwords.filePath("SIP Office"))))
        << "a locked keyring never sends the password to a file";

    // A file that cannot move into the locked keyring stays, and still serves its account.
    EXPECT_EQ(passwords.lookup("SIP Home").value(), "home-secret");
    EXPECT_TRUE(QFile::exists(homeFile));
}

} // namespace
