// The commands' side of the panel's video support: the switches and displays a video call
// changes, reached through CPanelCallDisplay.
#include "panel/CControlPanel.h"
#include "panel/CPanelCallKeys.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelDialer.h"
#include "panel/CPanelDisplay.h"
#include "panel/CPanelOemServer.h"
#include "panel/CVideoPhoneSupport.h"

// The call keys keep one hands-free state, so this reads the same value that ShowHandsFree and
// SetHandsFree act on through them.
BOOL CPanelCommands::IsHandsFreeShown() const
{
    return m_pCallKeys->IsHandsFree();
}

void CPanelCommands::ShowHandsFree(BOOL bOn)
{
    m_pCallKeys->ShowHandsFree(bOn);
}

void CPanelCommands::SetHandsFree(BOOL bOn)
{
    m_pCallKeys->SetHandsFree(bOn);
}

void CPanelCommands::OnHandsFree()
{
    m_pCallKeys->OnHandsFree();
}

BOOL CPanelCommands::IsMuted() const
{
    return m_pCallKeys->IsMute();
}

// Gives the same answer as IsMuted: both read the call keys' single mute state, so a caller cannot
// see the shown mute differ from the set one here.
BOOL CPanelCommands::IsMuteShown() const
{
    return m_pCallKeys->IsMute();
}

void CPanelCommands::ShowMute(BOOL bOn)
{
    m_pCallKeys->ShowMute(bOn);
}

void CPanelCommands::SetMute(BOOL bMute)
{
    m_pCallKeys->SetMute(bMute);
}

void CPanelCommands::SetStatusText(UINT nStringId)
{
    // Id 0 stands for no text: the line is set to an empty string instead of looking up a string
    // resource with that id.
    if (nStringId == 0)
        m_pDisplay->SetStatusText(std::string());
    else
        m_pDisplay->SetStatusTextId(nStringId);
}

void CPanelCommands::NotifyToPM(int nEvent)
{
    // Without an OEM server the event is dropped, and the caller is not told.
    if (m_pOem)
        m_pOem->NotifyToPM(nEvent);
}

void CPanelCommands::Redial()
{
    m_pDialer->Redial();
}

BOOL CPanelCommands::IsInternetMode() const
{
    return m_panel.GetVideo().IsInternetMode();
}

// --- The call handler's video questions -------------------------------------------------------

BOOL CPanelCommands::IsVideoAvailable() const
{
    // Availability is the negated failure flag, so video counts as available for as long as no
    // failure is reported.
    return m_panel.GetVideo().MarbekVideoFailed() ? FALSE : TRUE;
}

void CPanelCommands::SetDirectVideo(BOOL bDirect)
{
    m_panel.GetVideo().SetDirectVideo(bDirect);
}

BOOL CPanelCommands::AnswerVideoCall()
{
    return m_panel.GetVideo().AnswerH324Call();
}

BOOL CPanelCommands::MakeVideoCall(const std::string& number)
{
    return m_panel.GetVideo().MakeH324Call(number);
}

int CPanelCommands::AskVideoAnswer()
{
    return m_panel.GetVideo().VideoAnswerPrompt();
}

int CPanelCommands::AskVideoDial()
{
    return m_panel.GetVideo().VideoDialPrompt();
}

// Goes to the panel itself, not to one of the parts.
void CPanelCommands::OnCallConnected()
{
    m_panel.OnPanelCallConnected();
}
