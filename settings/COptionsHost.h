// COptionsHost: what the options sheet and its pages need of the phone panel and the call
// handler, which live above the settings. The panel implements it and passes it to
// RunOptionsSheet; tests pass a recording fake.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CWnd;

class COptionsHost
{
public:
    virtual ~COptionsHost() = default;

    // The window the sheet belongs to (the panel).
    virtual CWnd* GetPanelWindow() = 0;
    // The panel's error indication goes off: the user is looking at the log.
    virtual void ClearError() = 0;
    // Whether the panel shows the advanced skin now.
    virtual BOOL IsAdvancedCpi() = 0;
    // A call is in progress, or a fax is being printed: the skin may not change now.
    virtual BOOL IsTelephoneBusy() = 0;
    // The call handler has a call (its state is not waiting for one): the line may not change.
    virtual BOOL IsCallInProgress() = 0;
    // Closes every visible top-level window of the program other than the panel.
    virtual void CloseThreadWindows() = 0;
    // Switches the panel to the named skin.
    virtual void SwitchSkin(const std::string& skin, BOOL bAdvanced) = 0;
    // Whether the line's modem allows automatic redial.
    virtual BOOL IsPersistentDialAllowed() = 0;
    // Asks the call handler to check the free disk space now.
    virtual void PostDiskSpaceCheck() = 0;
    // Gives the answer-ring count to the product line.
    virtual void SetAnswerRings(DWORD dwRings) = 0;
    // After the pages stored their values: the panel and the program pick them up.
    virtual void OptionsStored(BOOL bLineChanged) = 0;
};
