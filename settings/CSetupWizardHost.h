// CSetupWizardHost: what the setup wizard and its results need of the phone panel and the call
// handler, which the settings reach only through it. Start-up installs the panel's implementation;
// without a host (nullptr) the wizard runs as if no panel were shown, no call were in progress and
// no video phone were set up.
#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>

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

    // The identity a video user presents to the people called.
    struct VideoUser
    {
        std::string firstName;
        std::string lastName;
        std::string countryCode;
        std::string areaCode;
        std::string phoneNumber;
        std::string numberSuffix;
        std::string emailAddress;

        bool operator==(const VideoUser&) const = default;
    };
    // The panel's video phone runs on the second-generation stack, loaded.
    virtual BOOL HasVideoPhone() = 0;
    // The panel's current video user; nothing without the panel.
    virtual std::optional<VideoUser> GetVideoUser() = 0;
    // Replaces the current video user's identity (the list is saved at once) and gives it to the
    // video stack.
    virtual void SetVideoUser(const VideoUser& user) = 0;
};
