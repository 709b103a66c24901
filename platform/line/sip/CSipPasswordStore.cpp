#include "platform/line/sip/CSipPasswordStore.h"

#include "platform/file/CDurableFile.h"
#include "platform/registry/KxPaths.h"
#include "platform/win/Wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// libsecret's headers declare a "signals" member, which Qt's keyword would rename.
#undef signals
#include <libsecret/secret.h>

namespace {

using Error = CSipPasswordStore::Error;

constexpr const char* kSecretServiceName = "org.freedesktop.secrets";
// The session bus daemon answers at once; this only bounds a bus that hangs.
constexpr int kBusCallTimeoutMs = 2000;

const SecretSchema* passwordSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.kexora.SipPassword";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// A session bus that is there already; the store never has one started (GIO would launch a
// bus of its own for a program of an X session that has none).
bool hasSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// GError's one owner.
struct ErrorHolder
{
    GError* error = nullptr;
    ErrorHolder() = default;
    ~ErrorHolder() { g_clear_error(&error); }
    ErrorHolder(const ErrorHolder&) = delete;
    ErrorHolder& operator=(const ErrorHolder&) = delete;
};

Error errorOf(const GError* error)
{
    if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
        return Error::ServiceLocked;
    return Error::ServiceFailed;
}

// The question a thread of its own puts to the service, and its answer. The thread owns it with
// the caller, so that a caller that gave up at the deadline leaves it nothing dangling.
template <typename Answer> struct Question
{
    std::function<Answer(const std::atomic<bool>& givenUp)> ask;
    std::optional<Answer> answer;
    std::atomic<bool> answered{false};
    std::atomic<bool> givenUp{false}; // the caller's deadline passed
};

// Puts the question on a thread of its own (the service may show a prompt and wait for the
// user) while this thread serves its events, up to the deadline. Past it the question is left to
// end on its own: withdrawing it (cancelling the call, which dismisses the prompt) makes
// gnome-keyring abort, taking every secret of the session with it. Its prompt stays for the user
// to answer; a question that writes then writes nothing (see unlockToWrite).
template <typename Answer>
Answer askService(std::function<Answer(const std::atomic<bool>&)> ask,
                  std::chrono::milliseconds deadline)
{
    auto question = std::make_shared<Question<Answer>>();
    question->ask = std::move(ask);
    std::thread([question] {
        question->answer = question->ask(question->givenUp);
        question->answered.store(true, std::memory_order_release);
        // Wakes the waiting thread's event loop.
        if (QCoreApplication* app = QCoreApplication::instance())
            QCoreApplication::postEvent(app, new QEvent(QEvent::None));
    }).detach();
    const auto answered = [&] { return question->answered.load(std::memory_order_acquire); };
    if (kx::WaitUntil(answered, deadline) != kx::WaitResult::Satisfied) {
        question->givenUp.store(true, std::memory_order_release);
        return kx::fail(Error::ServiceTimedOut);
    }
    return std::move(*question->answer);
}

// The default collection, where the passwords are (null without one), and its service.
struct DefaultCollection
{
    SecretService* service = nullptr;
    SecretCollection* collection = nullptr;

    DefaultCollection()
    {
        // libsecret's own default service is not taken here (it asserts on a null service).
        service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
        if (service)
            collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                          SECRET_COLLECTION_NONE, nullptr, nullptr);
    }
    ~DefaultCollection()
    {
        if (collection)
            g_object_unref(collection);
        if (service)
            g_object_unref(service);
    }
    DefaultCollection(const DefaultCollection&) = delete;
    DefaultCollection& operator=(const DefaultCollection&) = delete;

    bool locked() const { return collection && secret_collection_get_locked(collection); }
};

// Whether the default collection is locked still.
bool defaultCollectionLocked()
{
    return DefaultCollection().locked();
}

// Before a write: the default collection unlocked, through the desktop's prompt while it is
// locked. The prompt is a step of its own so that a caller that gave up waiting for the user
// (and told its own user that nothing changed) has nothing written once the user answers.
std::optional<Error> unlockToWrite(const std::atomic<bool>& givenUp)
{
    const DefaultCollection keyring;
    if (keyring.locked()) {
        GList* objects = g_list_append(nullptr, keyring.collection);
        (void)secret_service_unlock_sync(keyring.service, objects, nullptr, nullptr, nullptr);
        g_list_free(objects);
        if (keyring.locked())
            return Error::ServiceLocked;
    }
    if (givenUp.load(std::memory_order_acquire))
        return Error::ServiceTimedOut;
    return std::nullopt;
}

kx::Result<std::optional<std::string>, Error> lookupInService(const std::string& account)
{
    ErrorHolder error;
    gchar* password = secret_password_lookup_sync(passwordSchema(), nullptr, &error.error,
                                                  "account", account.c_str(), nullptr);
    if (error.error)
        return kx::fail(errorOf(error.error));
    if (!password) {
        // A locked keyring whose prompt was dismissed answers as if it had nothing.
        if (defaultCollectionLocked())
            return kx::fail(Error::ServiceLocked);
        return std::optional<std::string>();
    }
    std::optional<std::string> found(password);
    secret_password_free(password);
    return found;
}

kx::Result<void, Error> storeInService(const std::string& account, const std::string& password,
                                       const std::atomic<bool>& givenUp)
{
    if (const auto refused = unlockToWrite(givenUp))
        return kx::fail(*refused);
    ErrorHolder error;
    const std::string label = "SIP account " + account;
    if (!secret_password_store_sync(passwordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                    password.c_str(), nullptr, &error.error, "account",
                                    account.c_str(), nullptr))
        return kx::fail(error.error ? errorOf(error.error) : Error::ServiceLocked);
    return {};
}

kx::Result<void, Error> clearInService(const std::string& account, const std::atomic<bool>& givenUp)
{
    if (const auto refused = unlockToWrite(givenUp))
        return kx::fail(*refused);
    ErrorHolder error;
    // FALSE without an error: there was nothing to clear.
    if (!secret_password_clear_sync(passwordSchema(), nullptr, &error.error, "account",
                                    account.c_str(), nullptr) &&
        error.error)
        return kx::fail(errorOf(error.error));
    return {};
}

} // namespace

CSipPasswordStore::CSipPasswordStore(std::string directory, std::chrono::milliseconds deadline)
    : m_strDirectory(std::move(directory)), m_deadline(deadline)
{
}

CSipPasswordStore::Keeper CSipPasswordStore::keeper()
{
    if (!hasSessionBus())
        return Keeper::File;
    ErrorHolder error;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error.error);
    if (!bus)
        return Keeper::File;
    // GIO's shared connection would end the program when the bus goes away.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    // Only a service that runs counts: asking one that is merely activatable would start a
    // keyring nobody unlocked, with its prompt.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kSecretServiceName), nullptr, G_DBUS_CALL_FLAGS_NONE,
        kBusCallTimeoutMs, nullptr, &error.error);
    g_object_unref(bus);
    if (!reply)
        return Keeper::File;
    gboolean owned = FALSE;
    if (g_variant_check_format_string(reply, "(b)", FALSE))
        g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned ? Keeper::SecretService : Keeper::File;
}

std::string CSipPasswordStore::filePath(const QString& lineName) const
{
    std::string name;
    for (const QChar c : lineName) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        name.push_back(plain ? static_cast<char>(c.unicode()) : '_');
    }
    return m_strDirectory + "/" + name + ".secret";
}

kx::Result<std::optional<std::string>, Error>
CSipPasswordStore::lookup(const QString& lineName) const
{
    std::optional<std::string> inFile = lookupFile(lineName);
    if (keeper() == Keeper::File)
        return inFile;
    const std::string account = lineName.toStdString();
    if (!inFile)
        return askService<kx::Result<std::optional<std::string>, Error>>(
            [account](const std::atomic<bool>&) { return lookupInService(account); }, m_deadline);
    // A file is written only while no service runs, so it holds the latest password: it moves
    // into the service, over what the service had. Until the service has it, the file stays and
    // the move is tried again at the next lookup.
    const std::string password = *inFile;
    const auto moved = askService<kx::Result<void, Error>>(
        [account, password](const std::atomic<bool>& givenUp) {
            return storeInService(account, password, givenUp);
        },
        m_deadline);
    if (moved)
        (void)removeFile(lineName);
    return inFile;
}

kx::Result<void, Error> CSipPasswordStore::store(const QString& lineName,
                                                 const std::string& password) const
{
    if (keeper() == Keeper::File)
        return storeFile(lineName, password);
    const std::string account = lineName.toStdString();
    const auto stored = askService<kx::Result<void, Error>>(
        [account, password](const std::atomic<bool>& givenUp) {
            return storeInService(account, password, givenUp);
        },
        m_deadline);
    if (!stored)
        return stored;
    // An older password left in a file would move over the new one at the next lookup.
    return removeFile(lineName);
}

kx::Result<void, Error> CSipPasswordStore::remove(const QString& lineName) const
{
    if (keeper() == Keeper::SecretService) {
        const std::string account = lineName.toStdString();
        const auto cleared = askService<kx::Result<void, Error>>(
            [account](const std::atomic<bool>& givenUp) {
                return clearInService(account, givenUp);
            },
            m_deadline);
        if (!cleared)
            return cleared;
    }
    return removeFile(lineName);
}

std::optional<std::string> CSipPasswordStore::lookupFile(const QString& lineName) const
{
    QFile file(QString::fromStdString(filePath(lineName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

kx::Result<void, Error> CSipPasswordStore::storeFile(const QString& lineName,
                                                     const std::string& password) const
{
    if (!kx::ensurePrivateDirectory(m_strDirectory))
        return kx::fail(Error::NoDirectory);
    // Only the owner may read a secret, from the moment its file exists.
    if (!kx::SaveFileDurably(QString::fromStdString(filePath(lineName)),
                             QByteArrayView(password.data(), qsizetype(password.size())),
                             kx::CDurableFile::Reporting::ByCaller,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return kx::fail(Error::WriteFailed);
    return {};
}

kx::Result<void, Error> CSipPasswordStore::removeFile(const QString& lineName) const
{
    if (!kx::RemoveFileDurably(QString::fromStdString(filePath(lineName)),
                               kx::CDurableFile::Reporting::ByCaller))
        return kx::fail(Error::WriteFailed);
    return {};
}
