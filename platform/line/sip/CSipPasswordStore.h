// CSipPasswordStore: the SIP accounts' passwords, kept apart from the registry hive.
//
// While the desktop's secret service runs on the session bus (a keyring that owns the name
// org.freedesktop.secrets), each password is an item of its default collection under the schema
// "org.kexora.SipPassword", found by the account's name. Without one, each password is a file of
// its own, "<account>.secret", in a directory only the user may enter (mode 0700), the file
// itself of mode 0600, written to a temporary file of that mode and renamed over the old one, so
// it is never readable by others nor left half written. Which of the two keeps the passwords is
// asked again at every operation: a keyring may start after the program.
//
// A password found in a file while a secret service runs moves into the service: it is stored
// there first and its file removed (durably) only once the service holds it, so a failure on
// the way leaves it where it was.
//
// A locked keyring may show the desktop's prompt to unlock it. The service is therefore asked on
// a thread of its own while the caller's thread goes on serving its events (a nested wait), up to
// a deadline; past it the caller gets ServiceTimedOut, and the prompt stays until the user
// answers it (withdrawing it would make gnome-keyring abort). A keyring that stays locked (its
// prompt dismissed) is ServiceLocked; the store never falls back to the file then, so a password
// never lands in the clear behind the user's back.
//
// Passwords are never logged nor shown.
#pragma once

#include "platform/line/sip/CSipPasswords.h"

#include <chrono>

class CSipPasswordStore : public CSipPasswords
{
public:
    // Where the passwords are kept at the moment.
    enum class Keeper
    {
        SecretService,
        File,
    };

    // Long enough for a user to type the keyring's password at its prompt.
    static constexpr std::chrono::milliseconds kDefaultDeadline{60'000};

    // directory: normally "<configuration directory>/sip-secrets".
    explicit CSipPasswordStore(std::string directory,
                               std::chrono::milliseconds deadline = kDefaultDeadline);

    static Keeper keeper();

    [[nodiscard]] kx::Result<std::optional<std::string>, Error>
    lookup(const QString& lineName) const override;
    [[nodiscard]] kx::Result<void, Error> store(const QString& lineName,
                                                const std::string& password) const override;
    [[nodiscard]] kx::Result<void, Error> remove(const QString& lineName) const override;

    // The file of an account: its name with every character other than a letter, digit, '-' or
    // '_' made '_', so that a name never reaches outside the directory.
    std::string filePath(const QString& lineName) const;

private:
    std::optional<std::string> lookupFile(const QString& lineName) const;
    kx::Result<void, Error> storeFile(const QString& lineName, const std::string& password) const;
    kx::Result<void, Error> removeFile(const QString& lineName) const;

    std::string m_strDirectory;
    std::chrono::milliseconds m_deadline;
};
