#include "app/main/CKexMailboxViews.h"

#include "app/main/AppInterfaces.h"
#include "settings/CMailboxPropertySheet.h"

void CKexMailboxViews::ShowMailboxProperties(QObject* /*owner*/, CMailboxDoc& mailbox)
{
    // The sheet is modal over the program; it writes the mailbox file itself after OK.
    CMailboxPropertySheet::ShowProperties(nullptr, mailbox, SettingsAppOf(*CKexApp::Current()));
}
