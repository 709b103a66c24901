// A panel with its commands on the default skin, a recording call handler and a recording OEM
// server. The fake call handler answers from its members; what the panel asked of it is logged
// one line per call ("GoHandsFree 1", "Dial 555").
#pragma once

#include "PanelFixture.h"
#include "app/main/AppInterfaces.h"
#include "calls/CCallState.h"
#include "panel/CPanelCallControl.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelOemServer.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CChildWnd.h"
#include "windows/ListWindows.h"

#include <string>
#include <vector>

namespace kx::test {

// Getters answer from the public members; commands add a line to the log and return the configured
// result. No command changes state, so a test must set it by hand, for example to
// CH_STATE_HANDS_FREE after GoHandsFree has succeeded.
class FakeCallControl : public CPanelCallControl
{
public:
    int GetCurrentStateId() const override { return state; }
    BOOL IsRecentRing() const override { return recentRing; }
    WORD GetCallDirection() const override { return direction; }
    int GetIncomingLine() const override { return 1; }
    BOOL IsRecordingConversation() const override { return recording; }
    std::string GetRingFile() const override { return ringFile; }
    void DispatchPendingMessages() override {}
    // The second argument is dropped: "GoHandsFree 1" begins and "GoHandsFree 0" ends. A non-zero
    // result plays a refusal.
    int GoHandsFree(BOOL bBegin, BOOL) override { return note("GoHandsFree", bBegin, result); }
    int GoPickup(BOOL bBegin, BOOL) override { return note("GoPickup", bBegin, result); }
    int GoHold(BOOL bOn) override { return note("GoHold", bOn, result); }
    int SetMute(BOOL bMute) override { return note("SetMute", bMute, result); }
    int Flash() override { return note("Flash", 0, 0); }
    BOOL SetCallScreening(BOOL bOn) override { return note("SetCallScreening", bOn, screening); }
    // The digits are logged exactly as passed, with their tone or pulse prefix and any trailing
    // semicolon, as in "DialDigits T5;".
    int DialDigits(const std::string& digits) override
    {
        log.push_back("DialDigits " + digits);
        return 0;
    }
    // Has its own result, so a test can let placing a call fail while hands-free, hold and mute
    // still succeed. The two flags are not logged.
    int Dial(const std::string& number, BOOL, BOOL) override
    {
        log.push_back("Dial " + number);
        return dialResult;
    }
    int GoHangup() override { return note("GoHangup", 0, 0); }
    int GoVideoPhone(BOOL bBegin) override { return note("GoVideoPhone", bBegin, 0); }
    void StopFaxing(BOOL) override { log.push_back("StopFaxing"); }
    void StopPaging() override { log.push_back("StopPaging"); }
    int GoReceiveFax() override { return note("GoReceiveFax", 0, 0); }
    BOOL SetActiveMailbox(DWORD id) override { return note("SetActiveMailbox", int(id), TRUE); }
    int RecordConversation(DWORD id) override { return note("RecordConversation", int(id), 0); }
    int EndConversation() override { return note("EndConversation", 0, 0); }

    int state = CH_STATE_WAITING_FOR_CALL;
    BOOL recentRing = FALSE;
    WORD direction = 0xFFFF;
    BOOL recording = FALSE;
    std::string ringFile;
    // Shared by GoHandsFree, GoPickup, GoHold and SetMute; 0 means accepted.
    int result = 0;
    int dialResult = 0;
    BOOL screening = TRUE;
    std::vector<std::string> log;

private:
    // The argument is written even for commands that take none, so GoHangup appears as "GoHangup
    // 0", while GoHold(TRUE) appears as "GoHold 1".
    int note(const char* what, int arg, int answer)
    {
        log.push_back(std::string(what) + " " + std::to_string(arg));
        return answer;
    }
};

// Keeps what the panel reports, as a last value or as a growing list. The fixture does not install
// it; a test that wants it passes its own to SetOemServer.
class FakeOemServer : public CPanelOemServer
{
public:
    BOOL GetDeviceRequest() const override { return deviceRequest; }
    void SetDeviceRequest(BOOL bOn) override { deviceRequest = bOn; }
    void SetIRStatus(int nStatus) override
    {
        // The old status is saved before it is overwritten: after SetIRStatus(3) and
        // SetIRStatus(5), previous is 3 and status is 5.
        previous = status;
        status = nStatus;
    }
    int GetPreviousIRStatus() const override { return previous; }
    void DisplayIRInformation() override {}
    void NotifyToPM(int nEvent) override { events.push_back(nEvent); }
    std::string GetCallerText() const override { return callerText; }
    void SetCallerText(const std::string& text) override { callerText = text; }
    void SetDialString(const std::string& text) override { dialString = text; }
    BOOL IsPhoneProxyInstalled() const override { return FALSE; }
    HWND GetServerWindow() const override { return window; }
    void ReportVoiceMessageCount(CMailboxDoc* mailbox) override { counted.push_back(mailbox); }
    void ReportSelectedMessage(int nRow) override { selected.push_back(nRow); }
    void MarkPanelClosing() override { ++closing; }

    BOOL deviceRequest = FALSE;
    int status = 0;
    int previous = 0;
    std::vector<int> events;
    std::string callerText = "RINGING";
    std::string dialString;
    HWND window;
    // Holds the mailbox pointers as they were reported, without owning them.
    std::vector<CMailboxDoc*> counted;
    std::vector<int> selected;
    int closing = 0;
};

// Real panel commands over the fake call handler. Clicks and commands are sent to the panel's
// window as messages, so the tests cover the routing as well as the action.
class PanelCommandsFixture : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        UseDefaultSkin();
        OpenStore();
        AddMailbox(0);
        ASSERT_TRUE(MakePanel());
        m_cmd = std::make_unique<CPanelCommands>(*m_panel, PanelAppOf(*m_app));
        m_cmd->SetCallControl(&m_calls);
    }
    void TearDown() override
    {
        // The commands refer to the panel, so they go before the base class takes it down.
        m_cmd.reset();
        PanelFixture::TearDown();
    }

    std::string Text(UINT nID) const
    {
        // A control absent from the current skin yields a marker text, so a comparison fails
        // readably and cannot pass as an empty display.
        CChildWnd* control = m_panel->GetControl(nID);
        return control ? control->GetWindowText() : std::string("<missing>");
    }
    // A click on a skinned control, as the control reports it.
    void Click(UINT nID, int nCode = -2)
    {
        // Notification codes are negative but the header field is unsigned, so the cast keeps the
        // bit pattern.
        NMHDR header{m_panel->GetSafeHwnd(), nID, static_cast<UINT>(nCode)};
        SendMessage(m_panel->GetSafeHwnd(), WM_NOTIFY, nID, reinterpret_cast<LPARAM>(&header));
    }
    // With lParam 0 the message names no control, as when it comes from a menu or an accelerator.
    void Command(UINT nID) { SendMessage(m_panel->GetSafeHwnd(), WM_COMMAND, nID, 0); }

    FakeCallControl m_calls;
    std::unique_ptr<CPanelCommands> m_cmd;
};

// A panel of its own, made with its message list; the store plays and counts through its
// commands.
class PanelMessageListFixture : public PanelCommandsFixture
{
protected:
    void SetUp() override
    {
        PanelCommandsFixture::SetUp();
        // The factory is set on the class, not on one panel, and captures this fixture; TearDown
        // must clear it before the fixture is gone.
        CControlPanel::SetListWindowFactory(
            [this](const QString& strClass, const QRect& rect, HWND parent, UINT nID) {
                return CreateListWindow(m_app->GetMailboxes(), *m_app, *m_app,
                                        m_app->GetResources(), strClass, rect, parent, nID);
            });
        // The base class has already made a panel without the factory. Its commands are dropped
        // before MakePanel runs again, since they refer to the first panel.
        m_cmd.reset();
        ASSERT_TRUE(MakePanel());
        m_cmd = std::make_unique<CPanelCommands>(*m_panel, PanelAppOf(*m_app));
        m_cmd->SetCallControl(&m_calls);
        m_app->SetPanelServices(m_cmd.get());
    }
    void TearDown() override
    {
        // The application must forget the commands before the base class destroys them.
        m_app->SetPanelServices(nullptr);
        CControlPanel::SetListWindowFactory({});
        PanelCommandsFixture::TearDown();
    }
};

} // namespace kx::test
