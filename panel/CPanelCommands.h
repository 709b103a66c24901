// CPanelCommands: the phone panel's commands, its side of the call and of the store.
//
// Installed on a created panel, it routes every notification, command and window message of
// the panel through CPanelCommandTable and runs the command it names; it is also the panel's
// CCallPanel, through which the call handler asks the panel to show the call, and its CAppPanel,
// through which the store plays sounds and refreshes the counts. The work is split
// by concern into parts it owns and that reach each other through it:
//  - CPanelCallKeys: hands-free, pickup, mute, hold, flash, screening, recording, faxes;
//  - CPanelDialer: the dial keys, buffered and single-digit dialling, redial, ContactAddress;
//  - CPanelDisplay: the caller display, the status line, errors, message counts, fax progress,
//    the ring, the line indicator;
//  - CPanelLevels: speaker and microphone levels, message playback, client requests;
//  - CPanelMailboxKeys: the shown mailbox, its message counts and the keys that choose it;
//  - CPanelSpeedDial: the speed-dial menu, the tray icon's clicks, the alphabet tabs.
// The call handler is reached through CPanelCallControl and the OEM device's server through
// CPanelOemServer; either may be missing (then nothing is asked of it, and every test that
// needs the call sees an idle line).
//
// The panel must outlive this object; the commands uninstall themselves when destroyed.
#pragma once

#include "app/CAppPanel.h"
#include "calls/CCallPanel.h"
#include "panel/CPanelApp.h"
#include "panel/CPanelCallDisplay.h"
#include "panel/CPanelCommandTable.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>

class CAddressBook;
class CControlPanel;
class CPanelCallControl;
class CPanelCallKeys;
class CPanelDialer;
class CPanelDialogs;
class CPanelDisplay;
class CPanelLevels;
class CPanelMailboxKeys;
class CPanelOemServer;
class CPanelOptionsHost;
class CPanelSpeedDial;
class CVolumePopupDlg;

class CPanelCommands : public CCallPanel, public CAppPanel, public CPanelCallDisplay
{
public:
    CPanelCommands(CControlPanel& panel, const CPanelApp& app);
    ~CPanelCommands() override;
    CPanelCommands(const CPanelCommands&) = delete;
    CPanelCommands& operator=(const CPanelCommands&) = delete;

    // Also the panel's own call control (closing, power, video).
    void SetCallControl(CPanelCallControl* calls);
    void SetOemServer(CPanelOemServer* oem) { m_pOem = oem; }
    void SetDialogs(CPanelDialogs* dialogs) { m_pDialogs = dialogs; }

    // Runs what the table row of the action names; FALSE when no row matches.
    BOOL OnNotify(UINT nID, int nCode);
    BOOL OnCommand(UINT nID);
    // A window message of the table; nullopt when the table has no row for it.
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Run(PanelCommand command, UINT nID);

    // Public entries of the OEM servers: the command halves without further tests.
    void HandsFree();
    void Flash();
    void Hold();
    void ToggleRecord();
    void Stop();
    void ReceiveFax();

    // The program came to the front: the OEM device hears the panel's submode again.
    void OnApplicationActivated();

    // The volume key: the pop-up under it (it owns itself); null without the key.
    CVolumePopupDlg* OnVolumePopup();

    // The parts.
    CControlPanel& Panel() const { return m_panel; }
    const CPanelApp& App() const { return m_app; }
    CPanelCallControl* Calls() const { return m_pCalls; }
    CPanelOemServer* Oem() const { return m_pOem; }
    CPanelDialogs* Dialogs() const { return m_pDialogs; }
    // The process's phone book while it is open.
    CAddressBook* AddressBook() const;
    CPanelCallKeys& CallKeys() const { return *m_pCallKeys; }
    CPanelDialer& Dialer() const { return *m_pDialer; }
    CPanelDisplay& Display() const { return *m_pDisplay; }
    CPanelLevels& Levels() const { return *m_pLevels; }
    CPanelMailboxKeys& MailboxKeys() const { return *m_pMailboxKeys; }
    CPanelSpeedDial& SpeedDial() const { return *m_pSpeedDial; }
    CPanelOptionsHost& OptionsHost() const { return *m_pOptionsHost; }

    // The common tests of the call's state.
    int CurrentState() const;
    BOOL IsIdle() const;
    BOOL IsInCall() const { return !IsIdle(); }
    BOOL IsFaxing() const;
    BOOL IsPaging() const;
    BOOL IsLiveCall() const;
    BOOL IsVideoPhone() const;
    // A video call is being placed, answered or held (the video state neither idle nor launched).
    BOOL IsVideoBusy() const;
    BOOL IsRecentRing() const;

    // A refusal: the OEM error sound when asked for, then the message box with the warning icon.
    void Refuse(UINT nTextId, BOOL bErrorSound);
    // A Yes/No question with the warning icon; TRUE on Yes.
    BOOL Ask(UINT nTextId, BOOL bErrorSound);
    // The application's OEM error sound (CKexApp::PlayErrorSound).
    void PlayErrorSound();
    // With the keyboard module installed, tells the OEM server that a mailbox key or the phone
    // layout key was used, or the panel passed its close question.
    void NotifyKeyboardModule();
    // The call log's window over the panel.
    void OnCallLog();
    std::string LoadString(UINT nId) const;

    // CCallPanel.
    void SetCallerId(const std::string& name, const std::string& number) override;
    std::string GetCallerIdName() const override;
    void ClearCallerId() override;
    void ClearStatusText() override;
    void ReportError(const std::string& text) override;
    void RefreshStatus() override;
    void BringToFront() override;
    // CPanelCallDisplay, for the panel's video support (CPanelCommandsVideo.cpp).
    BOOL IsHandsFreeShown() const override;
    void ShowHandsFree(BOOL bOn) override;
    void SetHandsFree(BOOL bOn) override;
    void OnHandsFree() override;
    BOOL IsMuted() const override;
    BOOL IsMuteShown() const override;
    void ShowMute(BOOL bOn) override;
    void SetMute(BOOL bMute) override;
    void SetStatusText(UINT nStringId) override;
    void NotifyToPM(int nEvent) override;
    void Redial() override;
    void OnCloseQuestionPassed() override;
    void OnFinalClose() override;
    void OnLayoutChanged(UINT nLayout) override;
    void ShowLineState(BOOL inUse) override;
    void ShowFaxStatus(UINT statusId) override;
    void ShowFaxPageNumber(int page) override;
    void ShowFaxRemoteId(const std::string& remoteId) override;
    void SetPickupSwitch(BOOL on) override;
    void SetHandsFreeSwitch(BOOL on) override;
    void SetHoldSwitch(BOOL on) override;
    void SetMuteSwitch(BOOL on) override;
    void SetVoiceCallState(BOOL on) override;
    void ResetCallTimer() override;
    void SetAudioDevice(AudioDevice device) override;
    void EndAutoRedial() override;
    void ReportRedialBusy() override;
    void EndSingleDigitDialling() override;
    void NoteRing() override;
    BOOL IsInternetMode() const override;
    BOOL IsAdvancedSkin() const override;
    DWORD GetShownMailboxId() const override;
    void RecordCommand() override;
    void SetStatusTextId(UINT id) override;
    BOOL GetCallerPersonRecord(ADDR_RECORD& record) const override;
    void ShowLocalNumber(int line) override;
    void ShowCallButton(BOOL hangup, BOOL blink) override;
    void Ring() override;
    void CheckBufferedDialTimeout() override;
    void CheckSingleDigitTimeout() override;
    BOOL IsAutoRedialActive() const override;
    void PollAutoRedial() override;
    void UpdateCallDuration() override;
    void RefreshMessageCounts() override;
    void StopRing() override;
    void ClearDialString() override;
    void OnCallConnected() override;
    // The call handler's side of the panel's video support (CPanelCommandsVideo.cpp).
    BOOL IsVideoAvailable() const override;
    void SetDirectVideo(BOOL bDirect) override;
    BOOL AnswerVideoCall() override;
    BOOL MakeVideoCall(const std::string& number) override;
    int AskVideoAnswer() override;
    int AskVideoDial() override;

    // CAppPanel.
    int PlayMessage(const std::string& path, CTreeObject* component) override;
    std::optional<DWORD> GetPlaybackPosition(const CTreeObject* component) const override;
    void StopMessagePlayback() override;
    void UpdateMessageCount() override;
    BOOL HasOemServer() const override { return m_pOem != nullptr; }
    void ShowLineStatus(const std::string& text) override;
    void PlayErrorSound(const std::string& path) override;

private:
    void RunCallKey(PanelCommand command);
    void RunDialKey(PanelCommand command, UINT nID);
    void RunLevelKey(PanelCommand command);
    void RunLayoutKey(PanelCommand command);
    void RunMailboxKey(PanelCommand command, UINT nID);

    CControlPanel& m_panel;
    CPanelApp m_app;
    CPanelCallControl* m_pCalls = nullptr;
    CPanelOemServer* m_pOem = nullptr;
    CPanelDialogs* m_pDialogs = nullptr;
    std::unique_ptr<CPanelCallKeys> m_pCallKeys;
    std::unique_ptr<CPanelDialer> m_pDialer;
    std::unique_ptr<CPanelDisplay> m_pDisplay;
    std::unique_ptr<CPanelLevels> m_pLevels;
    std::unique_ptr<CPanelMailboxKeys> m_pMailboxKeys;
    std::unique_ptr<CPanelSpeedDial> m_pSpeedDial;
    std::unique_ptr<CPanelOptionsHost> m_pOptionsHost;
    // The context of the application-activation watch.
    std::unique_ptr<QObject> m_pActivationWatch;
};
