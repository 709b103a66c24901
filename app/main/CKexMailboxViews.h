// CKexMailboxViews: what the store shows, as the running program has it: the message windows'
// side (CMailboxWindows) and the settings' mailbox-properties sheet, which start-up's layer can
// reach and the windows cannot.
#pragma once

#include "windows/CMailboxWindows.h"

class CKexMailboxViews : public CMailboxWindows
{
public:
    using CMailboxWindows::CMailboxWindows;
    void ShowMailboxProperties(QObject* owner, CMailboxDoc& mailbox) override;
};
