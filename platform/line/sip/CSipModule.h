// CSipModule: the SIP stack (CSipStackServices) as the program uses it, loaded from its own
// module file (kexora-sip) when the first account needs a line or a password.
//
// The module is loaded once and stays for the process (its lines run its code). It is built
// without copies of the program's own code: what it uses of the line devices, files and windows
// it takes from the program, which exports its symbols for it. A module that cannot be loaded
// makes no lines: each call says why, and the caller tells the error log.
#pragma once

#include "platform/line/sip/CSipServices.h"

#include <memory>
#include <optional>
#include <string>

class CSipModule : public CSipServices
{
public:
    // The module file to load on first use.
    explicit CSipModule(std::string strModulePath);
    ~CSipModule() override;

    [[nodiscard]] kx::Result<std::unique_ptr<CSipLineDevice>, Unavailable>
    makeLine(const SipAccount& account, std::string password) override;
    [[nodiscard]] kx::Result<std::unique_ptr<CSipPasswords>, Unavailable>
    makePasswordStore(std::string directory) override;

private:
    // The stack, loading the module on the first call; null when it cannot be loaded, the reason
    // in m_strUnavailable.
    CSipServices* Stack();

    std::string m_strModulePath;
    bool m_bTried = false;
    std::unique_ptr<CSipServices> m_pStack;
    Unavailable m_strUnavailable;
};

// The function the module exports, by this name: a new CSipStackServices, which the caller owns.
extern "C" CSipServices* kxCreateSipServices();
inline constexpr const char* kSipServicesFactoryName = "kxCreateSipServices";
