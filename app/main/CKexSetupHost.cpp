/*
 * Answers the setup wizard from the panel and the call handler, which are looked up in the parts
 * on each call and never stored. The wizard can therefore run before they are made or after they
 * are gone, and then gets -1, FALSE or no value, while its commands do nothing. The video user's
 * details travel both ways through the panel's user list.
 */
#include "app/main/CKexSetupHost.h"

#include "app/CAppParts.h"
#include "calls/CCallHandler.h"
#include "panel/CControlPanel.h"
#include "panel/CVPUsers.h"
#include "panel/CVideoPhoneSupport.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "resources/module/PanelCommandIds.h"
#include "store/CMailboxDoc.h"

CKexSetupHost::CKexSetupHost(CAppParts& parts) : m_parts(parts) {}

// Null when there is no panel and also when the window is of another type, so each caller must
// test the result.
CControlPanel* CKexSetupHost::Panel() const
{
    return dynamic_cast<CControlPanel*>(m_parts.GetPanel());
}

CCallHandler* CKexSetupHost::CallHandler() const
{
    return dynamic_cast<CCallHandler*>(m_parts.GetCallHandler());
}

CWnd* CKexSetupHost::GetPanelWindow()
{
    return m_parts.GetPanel();
}

long CKexSetupHost::GetShownMailboxId()
{
    const CControlPanel* panel = Panel();
    const CMailboxDoc* shown = panel ? panel->GetCurrentMailbox() : nullptr;
    return shown ? static_cast<long>(shown->GetMailboxId()) : -1;
}

void CKexSetupHost::ShowNextMailbox()
{
    // SendMessage returns only after the panel has handled the command, so a GetShownMailboxId
    // call that follows reads the state after the step.
    if (CControlPanel* panel = Panel())
        ::SendMessage(panel->GetSafeHwnd(), WM_COMMAND, ID_PANEL_NEXT_MAILBOX, 0);
}

BOOL CKexSetupHost::IsCallInProgress()
{
    const CCallHandler* handler = CallHandler();
    // No call handler counts as no call in progress.
    return handler && !handler->IsIdle();
}

void CKexSetupHost::SettingsApplied(BOOL /*bLineChanged*/)
{
    if (CControlPanel* panel = Panel())
        panel->EnableToolTips();
}

BOOL CKexSetupHost::HasVideoPhone()
{
    const CControlPanel* panel = Panel();
    return panel && panel->GetVideo().IsMarbekJUX2();
}

std::optional<CSetupWizardHost::VideoUser> CKexSetupHost::GetVideoUser()
{
    const CControlPanel* panel = Panel();
    const CVPUserDetail* user = panel ? panel->GetVPUsers().GetCurrentUser() : nullptr;
    if (!user)
        return std::nullopt;
    // Filled by position, so this order must match the fields of VideoUser. SetVideoUser lists the
    // same seven in the same order, and a change to one needs the same change in the other.
    return VideoUser{user->Get(CVPUserDetail::FirstName),   user->Get(CVPUserDetail::LastName),
                     user->Get(CVPUserDetail::CountryCode), user->Get(CVPUserDetail::AreaCode),
                     user->Get(CVPUserDetail::PhoneNumber), user->Get(CVPUserDetail::NumberSuffix),
                     user->Get(CVPUserDetail::EmailAddress)};
}

void CKexSetupHost::SetVideoUser(const VideoUser& user)
{
    CControlPanel* panel = Panel();
    if (!panel)
        return;
    CVPUsers& users = panel->GetVPUsers();
    users.UpdateUser(users.GetCurrentIndex(),
                     {user.firstName, user.lastName, user.countryCode, user.areaCode,
                      user.phoneNumber, user.numberSuffix, user.emailAddress});
    // This call is given no details, so the user list must already hold the new ones when it runs.
    panel->GetVideo().ChangeStackUserInfo();
}
