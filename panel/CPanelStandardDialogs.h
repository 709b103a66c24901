// CPanelStandardDialogs: the panel's dialogs as the program has them: the message windows' dial
// dialog, the settings' modem-capability warning and sound recorder.
#pragma once

#include "panel/CPanelApp.h"
#include "panel/CPanelDialogs.h"

class CPanelStandardDialogs : public CPanelDialogs
{
public:
    explicit CPanelStandardDialogs(const CPanelApp& app) : m_app(app) {}

    std::unique_ptr<CMsgAddress> RunDialDialog(CWnd* pOwner) override;
    BOOL IsDialDialogOpen() const override;
    int RunModemWarning(CWnd* pOwner, BOOL& bDontWarnAgain) override;
    std::optional<std::string> RunRecordGreeting(CWnd* pOwner, const std::string& strFolder,
                                                 const std::string& strQuality) override;

private:
    CPanelApp m_app;
};
