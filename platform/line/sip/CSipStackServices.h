// CSipStackServices: the SIP stack's lines (CSipLine) and password keeper (CSipPasswordStore)
// behind CSipServices. The kexora-sip module makes one for the program's CSipModule; tests that
// make SIP lines through the application link it and give it to the application directly.
#pragma once

#include "platform/line/sip/CSipServices.h"

class CSipStackServices : public CSipServices
{
public:
    [[nodiscard]] kx::Result<std::unique_ptr<CSipLineDevice>, Unavailable>
    makeLine(const SipAccount& account, std::string password) override;
    [[nodiscard]] kx::Result<std::unique_ptr<CSipPasswords>, Unavailable>
    makePasswordStore(std::string directory) override;
};
