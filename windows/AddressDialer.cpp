/*
 * Keeps one callback for the whole process; DialAddress runs it before returning and reports only
 * whether one was installed.
 */
#include "windows/AddressDialer.h"

namespace {

AddressDialer& installed()
{
    static AddressDialer dialer;
    return dialer;
}

} // namespace

void SetAddressDialer(AddressDialer dialer)
{
    installed() = std::move(dialer);
}

BOOL DialAddress(const CMsgAddress& address)
{
    if (!installed())
        return FALSE;
    installed()(address);
    return TRUE;
}
