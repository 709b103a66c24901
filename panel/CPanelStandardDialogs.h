// CPanelStandardDialogs: the panel's dialogs as the program has them: the message windows' dial
// dialog. The program has no modem-capability warning, so the record key goes on unwarned.
#pragma once

#include "panel/CPanelDialogs.h"

class CPanelStandardDialogs : public CPanelDialogs
{
public:
    std::unique_ptr<CMsgAddress> RunDialDialog(CWnd* pOwner) override;
    BOOL IsDialDialogOpen() const override;
    int RunModemWarning(CWnd* pOwner, BOOL& bDontWarnAgain) override;
};
