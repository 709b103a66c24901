/*
 * Makes the SIP line and the password store and hands each out through its base class, owned by
 * the caller. Neither method ever returns Unavailable: the Result holds an object every time.
 */
#include "platform/line/sip/CSipStackServices.h"

#include "platform/line/sip/CSipLine.h"
#include "platform/line/sip/CSipPasswordStore.h"

kx::Result<std::unique_ptr<CSipLineDevice>, CSipServices::Unavailable>
CSipStackServices::makeLine(const SipAccount& account, std::string password)
{
    return std::unique_ptr<CSipLineDevice>(
        std::make_unique<CSipLine>(account, std::move(password)));
}

kx::Result<std::unique_ptr<CSipPasswords>, CSipServices::Unavailable>
CSipStackServices::makePasswordStore(std::string directory)
{
    return std::unique_ptr<CSipPasswords>(
        std::make_unique<CSipPasswordStore>(std::move(directory)));
}
