// CSipPasswordStore: the SIP accounts' passwords, kept apart from the registry hive.
//
// Each password is a file of its own, "<account>.secret", in a directory only the user may enter
// (mode 0700), the file itself of mode 0600, written to a temporary file of that mode and renamed
// over the old one, so it is never readable by others nor left half written. Passwords are never
// logged nor shown.
#pragma once

#include "platform/base/Result.h"

#include <QString>
#include <optional>
#include <string>

class CSipPasswordStore
{
public:
    enum class Error
    {
        NoDirectory, // the private directory could not be made
        WriteFailed,
    };

    // directory: normally "<configuration directory>/sip-secrets".
    explicit CSipPasswordStore(std::string directory);

    std::optional<std::string> lookup(const QString& lineName) const;
    [[nodiscard]] kx::Result<void, Error> store(const QString& lineName,
                                                const std::string& password);
    // Forgets the account's password; true also when it had none.
    bool remove(const QString& lineName);

    // The file of an account: its name with every character other than a letter, digit, '-' or
    // '_' made '_', so that a name never reaches outside the directory.
    std::string filePath(const QString& lineName) const;

private:
    std::string m_strDirectory;
};
