// CInfraredDialogServer: the hidden server window of an OEM infrared remote control, and the
// base of the other OEM servers (CKeyboardDialogServer, CPhoneProxyDialogServer).
//
// The device's software finds the window by its name and posts it the registered messages of
// the OEM family: phone keys, answering-machine keys, hang-up requests, the client-mode
// manager's messages, the list of names and dial by name. The server turns them into phone-panel
// commands and message playback (through COemServerHost) and reports the program's state back
// through the device's on-screen-display library and its client-mode manager (platform/oem).
// Every request does nothing and answers 0 until the server has registered with the manager
// under the device's mode id.
//
// At most one OEM server exists; start-up creates it after the panel and the call handler,
// binds its libraries with LoadInfraredLibrary and releases them with UnloadInfraredLibrary at
// exit. The panel, the call handler and the store reach it as the panel's CPanelOemServer and
// through the OEM half of the call handler's servers. Derived servers keep the members and the
// order of the virtual operations below and replace handlers and operations.
//
// The server never switches the panel to a mailbox that asks for its password, and never plays
// or deletes in one: a device carries no password.
#pragma once

#include "panel/CPanelOemServer.h"
#include "platform/oem/COsdLibrary.h"
#include "platform/oem/CPxaLibrary.h"
#include "platform/win/CWnd.h"
#include "servers/COemServerApp.h"
#include "servers/CServerMessage.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class CIncoming;
class CMailboxDoc;
class CMessage;
class COemServerHost;

class CInfraredDialogServer : public CWnd, public CPanelOemServer
{
public:
    // The IR status: what the device's display shows.
    enum IrStatus
    {
        IR_STATUS_IDLE = 0,
        IR_STATUS_OFFHOOK = 1,
        IR_STATUS_DIAL = 2,
        IR_STATUS_CID = 3,
        IR_STATUS_ONHOLD = 4,
        IR_STATUS_ONMUTE = 5,
        IR_STATUS_PLAY = 6,
        IR_STATUS_RECORD = 7,
        IR_STATUS_DELETE = 8,
        IR_STATUS_NEXT = 9,
        IR_STATUS_PREV = 10,
    };

    // Answers of dial by name.
    enum DialByNameResult
    {
        kDialled = 0,
        kNameNotFound = 1,
        kNoDialableNumber = 2,
        // Not in the device's protocol: the panel refused to dial (a video call, a ringing
        // line, no line); any non-zero answer tells the device it did not dial.
        kDialRefused = 3,
    };

    static constexpr const char* kWindowName = "Halden_Kexora_Infrared_Server";

    CInfraredDialogServer(const COemServerApp& app, COemServerHost& host);
    ~CInfraredDialogServer() override;

    // The OEM family's registered messages, process-wide; start-up calls it early, and every
    // constructor again.
    static void RegisterMessages();
    static UINT PhoneMsg() { return kHaldenPhoneMsg.Id(); }
    static UINT TamMsg() { return kHaldenTamMsg.Id(); }
    static UINT StopAudioPlayMsg() { return kHaldenStopAudioPlay.Id(); }
    static UINT TamDeleteAllMsg() { return kHaldenTamDeleteAll.Id(); }
    static UINT TamOffMsg() { return kHaldenTamOff.Id(); }
    static UINT PhoneOffMsg() { return kHaldenPhoneOff.Id(); }
    static UINT PxaClientModeMsg() { return kTeravuPxaClientMode.Id(); }
    static UINT PxaPermitOsdMsg() { return kTeravuPxaPermitOsd.Id(); }
    static UINT PxaUpdateOsdMsg() { return kTeravuPxaUpdateOsd.Id(); }
    static UINT GetListOfNamesMsg() { return kKXQX_Get_ListOfNames.Id(); }
    static UINT DialNameOnListMsg() { return kKXQX_Dial_NameOnList.Id(); }

    // --- Virtual operations, in this order in every OEM server ---
    // The hidden window (10 by 10, not visible), published under the name.
    virtual BOOL Create(const std::string& windowName);
    virtual void Reset();
    virtual void LoadInfraredLibrary(int nModeId);
    virtual void UnloadInfraredLibrary();
    virtual BOOL GetOsdPermitted() const;
    void SetIRStatus(int nStatus) override;
    virtual int GetPrevIRStatus() const;
    virtual void DisplayTotalVoiceMessage();
    void DisplayIRInformation() override;
    virtual void DisplayEmptyString();
    // TRUE when the message is the system mailbox's message shown at a row of the panel's list;
    // m_nPlayedCount then holds its number among the playable rows.
    virtual BOOL CheckSysMbxVoiceMsg(const CMessage& message);
    virtual void SkipToNextMessage();
    // The file the next step plays, empty when there is none.
    virtual std::string MoveToNext(BOOL bContinue);
    virtual std::string MoveToPrevious();
    virtual void PlayCurrMessage();
    virtual void PlayAllMessages();
    virtual void DeleteCurrMsg();
    virtual void GetTotalVoiceMessage(CMailboxDoc* pMailbox);
    virtual void MarkInboxMessagesNew();
    void NotifyToPM(int nEvent) override;
    virtual void ToggleConversationRecording();
    virtual void AdjustSpeakerVolume(BOOL bUp);
    void SetCurrentSubmode(int nSubmode, BOOL bActivate) override;
    // The call handler's five-second refresh of the idle display.
    virtual void RefreshIdleDisplay();
    // The spoken summary of a message: prompt files separated by '|'.
    virtual std::string GetFaxAudioFilename(const CMessage& message);
    virtual void QueuePrompt(int nPromptId);
    virtual void QueueAudioFile(const std::string& file);

    // --- What the panel and the call handler read and set ---
    BOOL GetDeviceRequest() const override { return m_bFromDevice; }
    void SetDeviceRequest(BOOL bOn) override { m_bFromDevice = bOn; }
    int GetPreviousIRStatus() const override { return GetPrevIRStatus(); }
    std::string GetCallerText() const override { return m_strCID; }
    void SetCallerText(const std::string& text) override { m_strCID = text; }
    void SetDialString(const std::string& text) override { m_strDialNumber = text; }
    BOOL IsPhoneProxyInstalled() const override { return FALSE; }
    HWND GetServerWindow() const override { return GetSafeHwnd(); }
    // The panel recounted its mailbox: the device's counts follow.
    void ReportVoiceMessageCount(CMailboxDoc* pMailbox) override { GetTotalVoiceMessage(pMailbox); }
    void MarkPanelClosing() override { m_bPanelClosing = TRUE; }
    // Posts "HALDEN_STOP_AUDIO_PLAY" to the own window.
    void OnPlaybackStopped() override;
    void SetDisplayCountdown(int nSeconds) { m_nDisplayCountdown = nSeconds; }
    int GetDisplayCountdown() const { return m_nDisplayCountdown; }
    void SetPanelClosing(BOOL bClosing) { m_bPanelClosing = bClosing; }

    // State, for start-up, the panel and tests.
    int GetModeId() const { return m_nModeId; }
    int GetSubmode() const { return m_submode; }
    int GetIRStatus() const { return m_nIrStatus; }
    int GetDisplayMode() const { return m_nDisplayMode; }
    int GetPlayedCount() const { return m_nPlayedCount; }
    int GetTotalMessages() const { return m_iTotalMessages; }
    int GetNewMessages() const { return m_iNewMessages; }
    BOOL IsPlaying() const { return m_bPlayingAll || m_bPlayingOne || m_bPlayingPrompt; }
    BOOL IsPlayingAll() const { return m_bPlayingAll; }
    BOOL IsPaused() const { return m_bPaused; }
    BOOL IsStatusHeld() const { return m_bStatusHeld; }

    // The mailbox asks for its password on this computer.
    static BOOL IsLocked(const CMailboxDoc& mailbox);
    static BOOL IsSystemMailbox(const CMailboxDoc* pMailbox);
    // Its first component is a sound or a fax.
    static BOOL IsPlayable(const CMessage& message);
    // The message is its mailbox's own, no reference to another mailbox's message.
    static BOOL IsOwnMessage(const CMessage& message);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- Message handlers; derived servers replace some ---
    virtual LRESULT OnStopAudioPlay(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnHaldenPhoneMsg(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnHaldenTamMsg(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnHaldenPhoneOffMsg(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnHaldenTamOffMsg(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnHaldenTamDeleteAllMsg(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnTeravuPxaPermitOsd(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnTeravuPxaUpdateOsd(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnTeravuPxaClientMode(WPARAM wParam, LPARAM lParam);
    // The manager's answer to the submode just reported to it (a mode message repeating that
    // submode at once): taken as it is, it orders nothing. A key press whose call was vetoed would
    // otherwise be pressed again by the answer, and the veto asked twice.
    BOOL AnswersReportedSubmode(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKXQX_Get_ListOfNames(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKXQX_Dial_NameOnList(WPARAM wParam, LPARAM lParam);
    // Dials the first person with the display name: a DialByNameResult.
    LRESULT DialByName(const std::string& name);

    // Whether requests are served: while registered with the manager (the phone proxy serves
    // without).
    virtual BOOL IsServing() const { return m_nModeId != 0 ? TRUE : FALSE; }
    // The answering-machine request that the playback operations post to the own window.
    virtual const CServerMessage& TamMessage() const { return kHaldenTamMsg; }
    // After the message at the row was deleted, and after delete-all.
    virtual void OnMessageDeleted(int /*nRow*/) {}
    virtual void OnAllMessagesDeleted() { NotifyToPM(6); }
    // Event 1 (on hook) ends a call's ringing and event 4 reports it once: FALSE for a repeated
    // ring, which reports nothing.
    BOOL PassesRingOnce(int nEvent);
    // Registers with the manager again when the server is not registered; TRUE once it is.
    BOOL EnsureRegistered();
    // The playback start both servers share: the message marked read and its mailbox saved, or
    // the run of m_strNextFile started, with the status and counts shown for it.
    void StartPlayingOne(CMailboxDoc& mailbox, CMessage& message);
    void StartPlayingAll(CMailboxDoc* pMailbox);
    // Marks unread again the messages of the current mailbox's inbox that pass which; the
    // mailbox, or null when none is open.
    CMailboxDoc* MarkInboxUnread(const std::function<bool(const CIncoming&)>& which);
    // The step after the panel's playback stopped: the next message of a run, the prompt
    // between two messages, or the end.
    void StepAfterPlayback();
    // What a server adds to that step: nothing played when the stop came; a single message has
    // ended; a run ended by itself (TRUE) or because the user took over the panel (FALSE).
    virtual void OnNothingPlaying() {}
    virtual void OnSinglePlayEnded() {}
    virtual void OnRunEnded(BOOL /*bByItself*/) {}
    // Whether a change of submode asks the manager if the display may be used.
    virtual BOOL AsksDisplayPermission() const { return TRUE; }

    // --- Helpers the derived servers share ---
    // Posts the registered message (registered again now) to the own window.
    void PostToSelf(const CServerMessage& message, WPARAM wParam, LPARAM lParam);
    // Clears the three playback flags and stops the panel's playback.
    void StopAll();
    // Shows the system mailbox on the panel; FALSE, and nothing changed, when it cannot be
    // opened or asks for its password.
    BOOL SwitchToSystemMailbox();
    // The sound file of a playable message, or its spoken summary for a fax.
    std::string PlayableFile(const CMessage& message);
    // Recounts the panel's rows when its window is hidden or minimised.
    void Recount();
    // Recounts the rows and the system mailbox's messages; FALSE, with the played count 0, when
    // it has none.
    BOOL CountMessages(CMailboxDoc* pMailbox);
    // The playable message at the panel's selected row, or null.
    CMessage* SelectedPlayableMessage() const;
    // The status that stays once a playback or a deletion is over.
    int HangingUpStatus() const;
    // The text of an atom from another program (deleted after reading); empty when unreadable.
    static std::string TakeAtomText(WPARAM wParam);

    // The pieces of a spoken summary; each server puts them in its own order.
    struct SummaryTime
    {
        int nHour = 0; // on the 12-hour clock 1 to 12
        int nMinute = 0;
        int nDay = 1;
        int nMonth = 0;        // 0 to 11
        int nPeriodPrompt = 0; // morning or afternoon; 0 on the 24-hour clock
    };
    // The local time an incoming message was received, on the user's clock (12 or 24 hours);
    // nothing for any other message.
    std::optional<SummaryTime> ReceivedTime(const CMessage& message) const;
    // "From" and the caller's digits, unless the caller is unknown.
    void QueueCallerPrompts(const CMessage& message);
    // "Fax" and its page count for each fax part.
    void QueueFaxPagePrompts(const CMessage& message);
    // "Received at", the hour, the minute and the period (in the Japanese order with the flag).
    void QueueTimePrompts(const SummaryTime& time, BOOL bJapaneseOrder);
    void QueueDatePrompts(const SummaryTime& time);

    COemServerApp m_app;
    COemServerHost& m_host;

    // The device's libraries (bound by LoadInfraredLibrary).
    kx::oem::COsdLibrary m_osd;
    kx::oem::CPxaLibrary m_pxa;
    int m_nModeId = 0;
    int m_submode = -1;
    BOOL m_bOsdPermitted = FALSE;
    int m_nDisplayMode = 2;
    BOOL m_bTeravuPxaClientMode = FALSE;
    // The submode last reported to the manager, and when: its answer comes at once.
    int m_nReportedSubmode = -1;
    std::chrono::steady_clock::time_point m_reported;
    int m_nPrevIrStatus = 0;
    int m_nIrStatus = 0;
    BOOL m_bPlayingOne = FALSE;
    BOOL m_bPlayingAll = FALSE;
    BOOL m_bStayOnRow = FALSE;
    BOOL m_bPaused = FALSE;
    int m_nPlayedCount = -1;
    std::string m_strNextFile;
    BOOL m_bRingShown = FALSE;
    BOOL m_bStatusHeld = TRUE;
    std::string m_strPromptQueue;
    int m_iTotalMessages = 0;
    int m_iNewMessages = 0;
    std::string m_strDialNumber;
    std::string m_strCID;
    BOOL m_bFromDevice = TRUE;
    BOOL m_bPlayingPrompt = FALSE;
    int m_nDisplayCountdown = 5;
    BOOL m_bPanelClosing = FALSE;

    // The OEM family's registered messages.
    static constexpr CServerMessage kHaldenPhoneMsg{"HALDEN_PHONE_MSG"};
    static constexpr CServerMessage kHaldenTamMsg{"HALDEN_TAM_MSG"};
    static constexpr CServerMessage kHaldenStopAudioPlay{"HALDEN_STOP_AUDIO_PLAY"};
    static constexpr CServerMessage kHaldenTamDeleteAll{"HALDEN_TAM_DELETE_ALL"};
    static constexpr CServerMessage kHaldenTamOff{"HALDEN_TAM_OFF"};
    static constexpr CServerMessage kHaldenPhoneOff{"HALDEN_PHONE_OFF"};
    static constexpr CServerMessage kTeravuPxaClientMode{"teravuPxaClientMode"};
    static constexpr CServerMessage kTeravuPxaPermitOsd{"teravuPxaPermitOsd"};
    static constexpr CServerMessage kTeravuPxaUpdateOsd{"teravuPxaUpdateOsd"};
    static constexpr CServerMessage kKXQX_Get_ListOfNames{"KXQX_Get_ListOfNames"};
    static constexpr CServerMessage kKXQX_Dial_NameOnList{"KXQX_Dial_NameOnList"};

private:
    // The device's unavailability is in the error log.
    BOOL m_bUnavailableLogged = FALSE;
};
