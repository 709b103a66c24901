// CSetupWizardHost: what the setup wizard and its results need of the phone panel and the call
// handler, which the settings reach only through it. Start-up installs the panel's implementation;
// without a host (nullptr) the wizard runs as if no panel were shown and no call were in progress.
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;

class CSetupWizardHost
{
public:
    virtual ~CSetupWizardHost() = default;

    // The panel's window, owner of the wizard; null before the panel exists.
    virtual CWnd* GetPanelWindow() = 0;
    // The id of the mailbox the panel shows, or -1.
    virtual long GetShownMailboxId() = 0;
    // The panel's command that shows the next mailbox.
    virtual void ShowNextMailbox() = 0;
    // A call is in progress (the call handler is not waiting for one).
    virtual BOOL IsCallInProgress() = 0;
    // After the results are written: the panel shows the local number and refreshes its tool
    // tips; with bLineChanged the product line was reopened and the video line is registered.
    virtual void SettingsApplied(BOOL bLineChanged) = 0;
};
