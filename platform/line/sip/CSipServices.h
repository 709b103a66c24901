// CSipServices: what the program gets of the SIP stack: a line for an account, and the keeper
// of the accounts' passwords.
//
// The stack's implementation (CSipStackServices) links libre, OpenSSL and libsecret. The program
// does not: it is given a CSipModule, which loads the stack from its own module file
// (kexora-sip) when the first account needs it, so a program without SIP accounts never loads
// and binds those libraries. Tests that make SIP lines through the application give it a
// CSipStackServices instead.
#pragma once

#include "platform/base/Result.h"
#include "platform/line/sip/CSipLineDevice.h"
#include "platform/line/sip/CSipPasswords.h"

#include <memory>
#include <string>

class CSipServices
{
public:
    virtual ~CSipServices() = default;

    // Why the SIP stack cannot be had, for the error log.
    using Unavailable = std::string;

    // A closed line of the account, which opens with the password given.
    [[nodiscard]] virtual kx::Result<std::unique_ptr<CSipLineDevice>, Unavailable>
    makeLine(const SipAccount& account, std::string password) = 0;
    // The passwords kept under the directory (normally "<configuration directory>/sip-secrets").
    [[nodiscard]] virtual kx::Result<std::unique_ptr<CSipPasswords>, Unavailable>
    makePasswordStore(std::string directory) = 0;
};
