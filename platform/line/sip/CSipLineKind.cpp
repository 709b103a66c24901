/*
 * Turns the accounts stored in the user hive into line devices, and keeps hive, password store and
 * running lines in step when an account is saved or deleted. Account settings are not cached:
 * whoever needs them opens the hive and loads them, so makeLines sees what SaveAccount or
 * RemoveAccount has just written. A password that changes is written before the hive, and the host
 * is asked for new lines last. What the lines signal is passed on to the host and the error log.
 */
#include "platform/line/sip/CSipLineKind.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/line/sip/CSipAccountStore.h"
#include "platform/line/sip/CSipServices.h"
#include "platform/registry/KxPaths.h"

namespace {

// The first account whose name matches without regard to case wins, so "Office" finds "OFFICE". It
// is moved out of the list just loaded, which is dropped on return.
std::optional<SipAccount> findAccount(const CSipAccountStore& accounts, const QString& name)
{
    for (SipAccount& account : accounts.load())
        if (account.m_strLineName.compare(name, Qt::CaseInsensitive) == 0)
            return std::move(account);
    return std::nullopt;
}

} // namespace

CSipLineKind::CSipLineKind(Host& host, CErrorLog& errorLog, CSipServices& services)
    : CLineKind(host, errorLog), m_services(services)
{
}

CSipLineKind::~CSipLineKind() = default;

std::string CSipLineKind::AccountsKey()
{
    return kxhelpGetProductKey() + "\\SIP Accounts";
}

std::string CSipLineKind::PasswordDirectory()
{
    return kx::configDirectory() + "/sip-secrets";
}

std::vector<std::unique_ptr<CLineDevice>> CSipLineKind::makeLines()
{
    std::vector<std::unique_ptr<CLineDevice>> lines;
    // Cleared before the hive is opened, so that after a failure FindLine finds no line of an
    // earlier round.
    m_lines.clear();
    auto hive = kx::CRegistry::open(kx::Hive::User);
    if (!hive)
        return lines;
    const CSipAccountStore accounts(*hive.value(), AccountsKey());
    for (const SipAccount& account : accounts.load()) {
        const std::string name = account.m_strLineName.toStdString();
        // A password that cannot be read now (a locked keyring) leaves the line without one: its
        // registration is refused, which the log shows beside the reason.
        auto password = ReadPassword(name);
        auto made = m_services.makeLine(account, password ? password.value() : std::string());
        // An account that fails is logged and skipped; the ones after it still get their lines.
        if (!made) {
            errorLog().Report(name + ": " + made.error() + "; the account stays off.");
            continue;
        }
        std::unique_ptr<CSipLineDevice> line = std::move(made).value();
        // The registration's progress is no error; a refusal, or no answer, is.
        CSipLineDevice* device = line.get();
        // The device is also the connection's context, so the connection ends with it and the
        // captured pointer is not used after it is gone. The captured this has no such guard: this
        // object must outlive the signals of its lines.
        QObject::connect(
            device, &CSipLineDevice::statusChanged, [this, name, device](const QString& text) {
                // The choice rests on registration(), not on the text, so the device must hold its
                // new state before it signals.
                const SipRegistration state = device->registration();
                if (state == SipRegistration::Refused || state == SipRegistration::NoAnswer)
                    errorLog().Report(name + ": " + text.toStdString());
                host().LineStatusChanged(name, text.toStdString(),
                                         state == SipRegistration::Registered);
            });
        QObject::connect(device, &CSipLineDevice::errorOccurred, [this, name](const QString& text) {
            errorLog().Report(name + ": " + text.toStdString());
        });
        // Noted before the move below, which leaves line null.
        m_lines.emplace_back(line.get());
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<SipAccount> CSipLineKind::FindAccount(const std::string& strLineName) const
{
    auto hive = kx::CRegistry::open(kx::Hive::User);
    if (!hive)
        return std::nullopt;
    return findAccount(CSipAccountStore(*hive.value(), AccountsKey()),
                       QString::fromStdString(strLineName));
}

// Only a failed lookup is an error. A line with no stored password and a password store that
// cannot be made both give an empty string as a success, so a caller cannot tell these two apart
// by the result.
kx::Result<std::string, CSipPasswords::Error>
CSipLineKind::ReadPassword(const std::string& strLineName)
{
    const auto store = PasswordStore(strLineName);
    if (!store)
        return std::string();
    auto password = store->lookup(QString::fromStdString(strLineName));
    if (!password) {
        errorLog().Report(strLineName + ": the password cannot be read: " +
                          CSipPasswords::toString(password.error()));
        return kx::fail(password.error());
    }
    return password.value().value_or(std::string());
}

// A destroyed line has turned its QPointer null and is passed over, so the search holds between
// two makeLines calls too.
CSipLineDevice* CSipLineKind::FindLine(const std::string& strLineName) const
{
    const QString name = QString::fromStdString(strLineName);
    for (const QPointer<CSipLineDevice>& line : m_lines)
        if (line && line->name().compare(name, Qt::CaseInsensitive) == 0)
            return line.data();
    return nullptr;
}

CSipLineKind::Saved CSipLineKind::SaveAccount(const SipAccount& account,
                                              const std::optional<std::string>& password)
{
    auto hive = kx::CRegistry::open(kx::Hive::User);
    if (!hive)
        return Saved::NotSaved;
    // Needed even when the password is to stay as it is: without a password store the settings are
    // not saved either.
    const auto passwords = PasswordStore(account.m_strLineName.toStdString());
    if (!passwords)
        return Saved::NotSaved;
    CSipAccountStore accounts(*hive.value(), AccountsKey());
    if (!password)
        return SaveSettings(accounts, account);
    // The password first: an account whose settings are stored always has the password typed
    // with them, never an older one.
    const std::optional<SipAccount> previous = findAccount(accounts, account.m_strLineName);
    // The password it had is read first, to be put back should the hive fail.
    const auto previousPassword = passwords->lookup(account.m_strLineName);
    std::optional<CSipPasswords::Error> failure;
    // A failed lookup stops the save before anything is written, since the old password could then
    // not be put back.
    if (!previousPassword)
        failure = previousPassword.error();
    else if (auto stored = passwords->store(account.m_strLineName, *password); !stored)
        failure = stored.error();
    if (failure) {
        errorLog().Report(account.m_strLineName.toStdString() +
                          ": the password cannot be kept: " + CSipPasswords::toString(*failure));
        const bool locked = *failure == CSipPasswords::Error::ServiceLocked ||
                            *failure == CSipPasswords::Error::ServiceTimedOut;
        return locked ? Saved::KeyringLocked : Saved::NotSaved;
    }
    const Saved saved = SaveSettings(accounts, account);
    if (saved == Saved::NotSaved) {
        // Say the old password was "a" and the new one is "b": "b" is already stored when the hive
        // fails, so "a" is written back over it. For a new account with no earlier password the
        // entry just stored is removed, so that no password is left without an account.
        if (previousPassword.value())
            (void)passwords->store(account.m_strLineName, *previousPassword.value());
        else if (!previous)
            (void)passwords->remove(account.m_strLineName);
    }
    return saved;
}

CSipLineKind::Saved CSipLineKind::RemoveAccount(const std::string& strLineName)
{
    auto hive = kx::CRegistry::open(kx::Hive::User);
    if (!hive)
        return Saved::NotSaved;
    const auto passwords = PasswordStore(strLineName);
    if (!passwords)
        return Saved::NotSaved;
    const QString name = QString::fromStdString(strLineName);
    // The password goes first, read before so that it can be put back should the hive fail: an
    // account that stays keeps its password, and none outlives its account.
    const auto previousPassword = passwords->lookup(name);
    std::optional<CSipPasswords::Error> failure;
    if (!previousPassword)
        failure = previousPassword.error();
    else if (auto removed = passwords->remove(name); !removed)
        failure = removed.error();
    if (failure) {
        errorLog().Report(strLineName +
                          ": the password cannot be removed: " + CSipPasswords::toString(*failure));
        const bool locked = *failure == CSipPasswords::Error::ServiceLocked ||
                            *failure == CSipPasswords::Error::ServiceTimedOut;
        return locked ? Saved::KeyringLocked : Saved::NotSaved;
    }
    CSipAccountStore accounts(*hive.value(), AccountsKey());
    if (!accounts.remove(name)) {
        if (previousPassword.value())
            (void)passwords->store(name, *previousPassword.value());
        return Saved::NotSaved;
    }
    // InUse here means that the lines were made again without the account; AfterTheCall, that the
    // old lines run on until the call ends.
    return host().RemakeLines() ? Saved::InUse : Saved::AfterTheCall;
}

// The keeper of the accounts' passwords; null without the SIP stack, which the error log says.
std::unique_ptr<CSipPasswords> CSipLineKind::PasswordStore(const std::string& strLineName)
{
    auto store = m_services.makePasswordStore(PasswordDirectory());
    if (!store) {
        errorLog().Report(strLineName + ": " + store.error() + ".");
        return nullptr;
    }
    return std::move(store).value();
}

// The hive is written before the host is asked, because makeLines reads the accounts from there;
// the other way round the new lines would run on the old settings. A failed write returns first
// and leaves the running lines alone.
CSipLineKind::Saved CSipLineKind::SaveSettings(CSipAccountStore& accounts,
                                               const SipAccount& account)
{
    if (!accounts.save(account))
        return Saved::NotSaved;
    return host().RemakeLines() ? Saved::InUse : Saved::AfterTheCall;
}
