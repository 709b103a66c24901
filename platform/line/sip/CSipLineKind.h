// CSipLineKind: the SIP accounts as a kind of line: one line for each account of the user hive
// (CSipAccountStore under AccountsKey()), with the password its keeper holds (CSipPasswords under
// PasswordDirectory()), made by the SIP stack the program was given (CSipServices).
//
// The accounts' registration's progress goes to the host (the program's log, and the panel while
// a line cannot take calls); what goes wrong (a refusal, no answer, a refused certificate, a far
// end lost) to the error log; their passwords go nowhere. Without the SIP stack an account is no
// line, and the error log says why. The account settings dialog reads and stores the accounts
// through this object (SaveAccount makes the lines again through the host), and follows the running
// line of an account (FindLine).
#pragma once

#include "platform/line/CLineKind.h"
#include "platform/line/sip/CSipLineDevice.h"
#include "platform/line/sip/CSipPasswords.h"
#include "platform/line/sip/SipTypes.h"

#include <QPointer>
#include <optional>
#include <string>
#include <vector>

class CSipAccountStore;
class CSipServices;

class CSipLineKind : public CLineKind
{
public:
    CSipLineKind(Host& host, CErrorLog& errorLog, CSipServices& services);
    ~CSipLineKind() override;

    // Where the accounts live: their key in the user hive, and the private directory of their
    // passwords.
    static std::string AccountsKey();
    static std::string PasswordDirectory();

    std::vector<std::unique_ptr<CLineDevice>> makeLines() override;

    // The account of the line of that name (compared without regard to case); nullopt where the
    // line is no SIP account.
    std::optional<SipAccount> FindAccount(const std::string& strLineName) const;
    // Its password (empty when it has none, or without the SIP stack); an error when it cannot
    // be read, say from a locked keyring, which the error log says too.
    kx::Result<std::string, CSipPasswords::Error> ReadPassword(const std::string& strLineName);
    // The running line of that account; null while it is not made.
    CSipLineDevice* FindLine(const std::string& strLineName) const;

    // Stores a new or changed account with its password (nullopt: the password stored for it
    // stays as it is, untouched); the lines are made again with it at once, or once the product
    // line's call has ended.
    enum class Saved
    {
        InUse,         // the lines were made again with it
        AfterTheCall,  // stored; the lines are made again when the call has ended
        NotSaved,      // the hive or the password file could not be written; nothing changed
        KeyringLocked, // the keyring is locked (or its prompt went unanswered); nothing changed
    };
    Saved SaveAccount(const SipAccount& account, const std::optional<std::string>& password);
    // Deletes the account of that line with its password (from the keyring or its file); the
    // lines are made again without it. NotSaved or KeyringLocked: nothing was deleted.
    Saved RemoveAccount(const std::string& strLineName);

private:
    std::unique_ptr<CSipPasswords> PasswordStore(const std::string& strLineName);
    Saved SaveSettings(CSipAccountStore& accounts, const SipAccount& account);

    CSipServices& m_services;
    // The lines the last makeLines made; the provider owns them, and a line it has closed and
    // destroyed reads as null here.
    std::vector<QPointer<CSipLineDevice>> m_lines;
};
