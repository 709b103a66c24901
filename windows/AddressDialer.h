// How the message windows have an address dialled: the phone panel, above them, installs its
// dialling here at start-up (CControlPanel::ContactAddress); the recipient dialog's phone book
// hands it the person picked to call. Without one nothing is dialled.
#pragma once

#include "store/CMsgAddress.h"

#include <functional>

using AddressDialer = std::function<void(const CMsgAddress&)>;

void SetAddressDialer(AddressDialer dialer);
// TRUE when a dialer took the address.
BOOL DialAddress(const CMsgAddress& address);
