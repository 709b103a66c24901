// CCallHandler: the hidden window that runs every telephone call.
//
// The application creates it once (Create), hands it the panel and the servers, and calls Start
// when the panel and the servers exist; it lives until the panel is closed. It is:
//  - the window the media framework posts its line and stream events to (QRVTypes.h);
//  - the owner of the call-state machine: fourteen state slots, the current state and the queue
//    of requested transitions (CCallHandlerStates.cpp);
//  - the owner of the call's streams and of the audio queue (CCallHandlerAudio.cpp) and of the
//    message a call leaves behind in the active mailbox (CCallHandlerMessages.cpp);
//  - the clock of a call: the line's seconds count down the call's inactivity.
//
// Every event handler notes the event, calls the current state and then drains the queue of
// transitions. Everything runs on the one thread; re-entry comes only from the waits that pump
// messages (a synchronous prompt, a stream stopped with wait: WaitInCall), and the guard flags
// below keep nested events from corrupting the queues. Code that goes on after such a wait holds
// a CCallWatch and goes no further once the call moved on during it.
//
// Streams are matched by the framework's unique handle, never by address, and every wait for a
// stream has a deadline (SetStreamDeadline): a stream that never reports its end is stopped and
// forgotten when it passes.
#pragma once

#include "calls/CCallClock.h"
#include "calls/CCallState.h"
#include "calls/PagerInfo.h"
#include "platform/media/QRVTypes.h"
#include "platform/media/QRVWave.h"
#include "platform/resources/CStringFormatter.h"
#include "platform/win/CWnd.h"
#include "platform/win/Wait.h"
#include "store/CIncomingJournal.h"
#include "store/CTime.h"

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCallHost;
class CCallMenuState;
class CCallWatch;
class CCallPanel;
class CCallServers;
class CIncoming;
class CMailboxDoc;
class CMessage;
class CStoreContext;
class CAudio;
struct ADDR_RECORD;
struct COMPONENT_IDS;
class FaxTransport;
class MailboxTransport;
class MessageTransport;
class PagerTransport;
class QRVFax;
class QRVPage;
class QRVSpeakerphone;

class CCallHandler : public CWnd
{
public:
    static constexpr WORD kNoDirection = 0xFFFF;
    static constexpr WORD kIncoming = 1;
    static constexpr WORD kOutgoing = 2;
    static constexpr DWORD kNoMailbox = 0xFFFFFFFF;
    static constexpr UINT kTickTimer = 1;
    static constexpr UINT kHoldTimer = 2;
    // The work request that asks for a check of the mailboxes' outgoing messages.
    static constexpr UINT kOutgoingCheck = 3;
    // The panel's record command, sent when a conversation recording stops by itself.
    static constexpr UINT kRecordCommand = 5064;
    // Asks the outermost handler to drain the digits kept while a synchronous prompt played.
    static constexpr UINT kMsgDrainDtmf = WM_USER + 120;

    explicit CCallHandler(CCallHost& host);
    ~CCallHandler() override;

    // Creates the hidden window; it has no name, so no other program can find it.
    [[nodiscard]] kx::Result<void, kx::WinError> Create();
    void SetPanel(CCallPanel* panel) { m_pPanel = panel; }
    void SetServers(CCallServers* servers) { m_pServers = servers; }
    CCallPanel* GetPanel() const { return m_pPanel; }
    CCallServers* GetServers() const { return m_pServers; }
    CCallHost& GetHost() const { return m_host; }
    CStoreContext& GetStoreContext() const;
    // Replaces the state object of a slot (0-13 but 1 and 7) before Start; InstallMenuState
    // gives slot 1 its voice menu.
    void InstallState(WORD slot, std::unique_ptr<CCallState> state);
    void InstallMenuState(std::unique_ptr<CCallMenuState> state);
    // How long a wait for a stream's end may take, given the stream's own length: by default
    // that length and five seconds more.
    using StreamDeadline = std::function<std::chrono::milliseconds(std::chrono::milliseconds)>;
    void SetStreamDeadline(StreamDeadline deadline) { m_streamDeadline = std::move(deadline); }

    // The clock of the housekeeping (CCallClock); the machine's own unless a test installs
    // one before Start.
    void SetClock(CCallClock* clock) { m_pClock = clock ? clock : &m_defaultClock; }
    CCallClock& GetClock() const { return *m_pClock; }

    // Begins the machine in WaitingForCall (a restart hangs up first). TRUE.
    BOOL Start();

    // State queries.
    CCallState* GetCurrentState() const { return m_pCurrentState; }
    CCallState* GetState(WORD slot) const;
    BOOL IsCurrentState(WORD slot) const;
    // No call: no current state, or WaitingForCall.
    BOOL IsIdle() const;
    WORD GetCallDirection() const { return m_wCallDirection; }
    void SetCallDirection(WORD direction) { m_wCallDirection = direction; }
    BOOL IsRecordingConversation() const { return m_pStreamConversation != nullptr; }
    BOOL IsRecording() const { return m_pStreamAudioIn != nullptr; }
    const std::string& GetCallerName() const { return m_strCallerName; }
    const std::string& GetCallerNumber() const { return m_strCallerNumber; }
    WORD GetInactivityCountdown() const { return m_wInactivityCountdown; }
    BOOL IsPulseAssumed() const { return m_bPulseAssumed; }
    BOOL IsOwnerMenus() const { return m_bOwnerMenus; }
    int GetIncomingLine() const { return m_nIncomingLine; }
    int GetOutgoingLine() const { return m_nOutgoingLine; }
    // Clamp the line index to 1-4; the panel shows the incoming line's local number.
    void SetIncomingLineIndex(int line);
    void SetOutgoingLineIndex(int line);
    // TRUE when the switch was set; refused during a fax or pager call.
    BOOL SetCallScreening(BOOL on);
    BOOL IsCallScreening() const { return m_bCallScreening; }
    // Stops the hold audio's repeat timer.
    void KillHoldTimer();
    CTime GetLastHangupTime() const { return m_timeLastHangup; }
    void SetLastHangupTime(CTime time) { m_timeLastHangup = time; }

    // Answering (CCallHandlerAnswer.cpp).
    // Answers the ringing call as the settings say: 0 when it was answered or is left to ring,
    // 1 when answering failed or a client program vetoed it.
    int AutoAnswer(DWORD media);
    BOOL EnableAutoAnswer(BOOL on);
    // The rings before the call is answered (fewer while any mailbox has unread mail), as the
    // line took them.
    WORD GetAnswerRings();
    // The ring sound and the greeting for the current caller; the ring sound is empty for a
    // caller to be let through silently.
    std::string GetRingFilename() const;
    std::string GetGreetingFilename() const;
    // The voice menu treats the system as having one mailbox.
    BOOL IsSingleMailbox() const;
    // The configuration value "OperationMode": 1 voice mail, 2 answering machine, 3 no
    // auto-answer.
    int GetOperationMode() const;
    // An integer setting of a line (1-4) of the current configuration.
    int GetLineSetting(int line, const char* key, int fallback) const;

    // The state machine (CCallHandlerStates.cpp).
    void SwitchStates(WORD id);
    void PerformStateTransition();
    BOOL IsTransitionPending() const;
    int GoHangup();
    // Reloads the inactivity countdown for the menus the caller is in.
    void ReloadInactivity();

    // The audio queue and the streams (CCallHandlerAudio.cpp). Results 0 or -1.
    void ClearAudioQueue() { m_strAudioQueue.clear(); }
    void QueueAudioFile(const std::string& path);
    const std::string& GetAudioQueue() const { return m_strAudioQueue; }
    int QueuePrompt(int id);
    int QueueDatePrompts(CTime time);
    int QueueTimePrompts(CTime time);
    int QueueMessageStamp(CMessage& message, BOOL first);
    int QueueTextFile();
    int OutputAudioQueue(BOOL synchronous);
    // Dispatches every message until the synchronous playback ended; FALSE when its deadline
    // passed first (the playback is then stopped and forgotten) or the handler went meanwhile.
    BOOL WaitForSynchronousAudio();
    int InputAudioFile(const std::string& path, BOOL playBeep);
    // Plays the hold audio: QueueHoldAudio, then the queue in the background.
    int OutputHoldFile();
    // Queues the hold music with the courtesy message before or after it, as the line's
    // settings say; nothing when the music is off or its file is missing.
    void QueueHoldAudio();
    std::string GetHoldFilename() const;
    int StopAudioInput(BOOL wait);
    int StopAudioOutput(BOOL wait);
    // Stops the fax streams (waiting for each) and the pager stream.
    void StopStreams();
    void DeleteAudioFile();
    // Whether a recording holds sound: one in which no frame rose above the recorder's silence
    // threshold (the caller hung up before it began, or said nothing) is no message, and no
    // greeting.
    static BOOL HoldsSound(const std::string& path);
    // Forgets the recorded file's name and keeps the file: a greeting recorded on the call is no
    // part of the caller's message.
    void ForgetAudioFilename() { m_strAudioFilename.clear(); }
    BOOL IsStreamInProgress() const;
    // TRUE while the line still carries the call: once the caller has hung up, nothing can be
    // played to them, and a prompt that does not play is then no fault of the prompt's.
    BOOL IsCallerOnLine() const;

    // Texts of the resource module.
    std::string LoadString(UINT id) const;
    // The string with its %s conversions filled; the bare string when the arguments do not fit.
    std::string FormatString(UINT id, std::initializer_list<FormatArg> args) const;
    // A failure of the call on the panel's error line: the named text with the caller's name and
    // number when the panel shows both, else the plain one (0: the named text unformatted).
    void ReportCallError(UINT named, UINT plain);
    // A text on the panel's error line; without a panel, in the error log.
    void ReportCallErrorText(const std::string& text);

    // The housekeeping clock (CCallHandlerClock.cpp).
    // A ring came within the last 6500 ms.
    BOOL IsRecentRing() const;
    // Hands the due addresses of the mailbox whose Outbox is due first to the transports.
    void CheckOutgoingQueue();
    int GetOutgoingCountdown() const { return m_nOutgoingCountdown; }
    FaxTransport& GetFaxTransport() const { return *m_pFaxTransport; }
    PagerTransport& GetPagerTransport() const { return *m_pPagerTransport; }
    MailboxTransport& GetMailboxTransport() const { return *m_pMailboxTransport; }

    // Fax and pager calls (CCallHandlerFax.cpp).
    // Receives a fax on the call into the active (else the default) mailbox; 0, or 1.
    int GoReceiveFax();
    // The line set for a data call that this system makes: audio mode 0, direction outgoing.
    BOOL PrepareFaxInput();
    BOOL PrepareFaxOutput();
    BOOL PreparePagerOutput();
    // Copies the record; null clears it.
    void SetPagerInfo(const PAGER_INFO* info);
    const PAGER_INFO& GetPagerInfo() const { return m_PagerInfo; }
    void SetDialNumber(const std::string& number) { m_strDialNumber = number; }
    const std::string& GetDialNumber() const { return m_strDialNumber; }
    const std::string& GetFaxFilename() const { return m_strFaxFilename; }
    const std::string& GetFaxRemoteId() const { return m_strFaxRemoteId; }
    int InputFaxFile();
    int OutputFaxFile();
    int OutputPagerNotification();
    int CreateFaxFilename();
    int StopFaxing(BOOL wait);
    int StopFaxInput(BOOL wait);
    int StopFaxOutput(BOOL wait);
    // Stops the pager call at once and fails its attempt.
    int StopPaging();
    void DeleteFaxFile();
    BOOL IsFaxOrPagerCall() const;

    // Live calls (CCallHandlerLive.cpp). Results CHERR_ codes, Dial and DialDigits 0, -1 or -2.
    static constexpr int kNoError = 0;
    static constexpr int kFailure = 1;
    static constexpr int kUserCancel = 8;
    int GoHandsFree(BOOL begin, BOOL force);
    int GoVideoPhone(BOOL begin);
    int GoPickup(BOOL begin);
    int GoHold(BOOL on);
    int SetMute(BOOL mute);
    int Flash();
    int DialDigits(const std::string& digits);
    int Dial(const std::string& number, BOOL video, BOOL noPrompt);
    BOOL IsOnHold() const { return m_bOnHold; }
    BOOL IsMuted() const { return m_bMuted; }
    BOOL IsHoldRepeatSuppressed() const { return m_bHoldRepeatSuppressed; }
    void SetHoldRepeatSuppressed(BOOL on) { m_bHoldRepeatSuppressed = on; }
    // The computer's speaker and microphone on the call; without a sound device the user is
    // told so and the call goes on.
    void StartSpeakerphone();
    void StopSpeakerphone();
    // The call goes on without the speakerphone: the status line says so while the call lasts.
    // No error: nothing of the call was lost, and the next call tries the device again.
    void ShowNoSoundDevice();
    BOOL IsSpeakerphoneRunning() const { return m_pSpeakerphone != nullptr; }
    // After a hang-up: no hold, no mute.
    void ResetCallSwitches();

    // The active mailbox and the call's message (CCallHandlerMessages.cpp).
    BOOL SetActiveMailbox(DWORD mailboxId);
    CMailboxDoc* GetActiveMailbox() const { return m_pActiveMailbox; }
    int CreateAudioFilename();
    // Notes a file the call records or receives a message into until the message is filed
    // (CIncomingJournal), or drops the note.
    void NoteIncoming(const std::string& path, CIncomingJournal::Kind kind);
    void DropIncomingNote(const std::string& path);
    const std::string& GetAudioFilename() const { return m_strAudioFilename; }
    void SetFaxFile(const std::string& path, const std::string& remoteId);
    // The call holds something for the mailbox: a new message under construction, a recording
    // or a received fax not filed yet.
    BOOL HasPendingMessage() const
    {
        return m_pNewMessage || !m_strAudioFilename.empty() || !m_strFaxFilename.empty();
    }
    BOOL CreateNewMessage();
    CIncoming* GetNewMessage() const { return m_pNewMessage.get(); }
    BOOL SaveAudioMsgComponent(BOOL save);
    // A fax the line broke off after some of its pages says so in its subject.
    enum class FaxEnd
    {
        Whole,
        CutShort,
    };
    BOOL SaveFaxMsgComponent(BOOL save, FaxEnd end = FaxEnd::Whole);
    BOOL SaveNewMessage();
    int RecordConversation(DWORD mailboxId);
    int EndConversation();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CCallWatch;

    // Which queued window messages a wait lets through.
    enum class WaitScope
    {
        AllMessages, // every window's: a prompt played to its end
        OwnMessages, // this handler's only: a stream's stopped notice, which comes at once
    };
    // The one nested wait of call handling: runs the event loop until condition holds, the
    // deadline passes or the program ends. What the events handled meanwhile did to the call,
    // the watches taken before it tell (CCallWatch). The handler itself may be gone when it
    // returns: its own callers hold a watch to know.
    kx::WaitResult WaitInCall(WaitScope scope, const std::function<bool()>& condition,
                              std::chrono::milliseconds deadline);
    // A state asked for or taken by an event handled during a wait: every watch taken before the
    // innermost running wait began sees its call moved on.
    void NoteCallMoved();

    // Event handlers (CCallHandler.cpp).
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    // A second of the call's line time passed: the inactivity countdown and the stall check.
    void OnLineSecond();
    LRESULT OnStreamStopped(WPARAM reason, LPARAM handle);
    void OnRing(WPARAM rings, LPARAM call);
    void OnDTMF(WPARAM code);
    void DrainDtmf();
    void OnCNG();
    void OnGlobalSilence();
    void OnFaxRemoteId(WPARAM block);
    void OnCallerId(WPARAM block);
    void OnHandsetState(WPARAM offHook);
    void OnLineConnected(LPARAM line);
    void OnLineDisconnected(WPARAM mode, LPARAM line);
    // The far end's hang-up of the call (its disconnect mode), as the current state takes it.
    void HandleDisconnect(WPARAM mode);
    // A call placed here that was not put through (busy, no answer, not reached): its cause on
    // the panel's status line until the call handler's clock clears it, or another call begins.
    void ShowCallFailure(WPARAM mode);
    void OnDialRequest(LPARAM block);
    // Stops what the call was doing (greeting, recording, fax, pager), its reactions held off.
    // FALSE when the handler went meanwhile.
    BOOL TakeOverCall();
    // Sets the direction of a call that has none: incoming right after a ring, else outgoing.
    void SetDirectionIfNone();
    BOOL IsVideoDirect(const char* key) const;
    BOOL IsOwnLine(LPARAM line) const;
    void ResetCallerStrings();
    void CreateStates();

    // Clock (CCallHandlerClock.cpp).
    // The seconds of inactivity that make a silence: 60 in the owner's menus, else the
    // configuration's "InactivityPeriod" (default 5).
    WORD InactivityPeriod() const;
    void OnTick();
    void OnHoldTick();
    void OnOutgoingCheck();
    void OnMinuteTick();
    void OnDiskSpaceCheck();
    // The local number of the line of the call (at most 64 characters).
    std::string LocalPhoneNumber() const;

    // Streams (CCallHandlerAudio.cpp).
    // Waits for the stream to be forgotten by its stopped notification, or for the deadline,
    // after which it is stopped and forgotten here; FALSE then.
    template <class Stream> BOOL WaitForStreamEnd(std::unique_ptr<Stream>& stream);
    // A stream whose end did not come in time: stopped, reported and forgotten.
    template <class Stream> void AbandonStream(std::unique_ptr<Stream>& stream);
    std::chrono::milliseconds DeadlineFor(std::chrono::milliseconds length) const;
    std::chrono::milliseconds QueueLength(const std::string& queue) const;
    void QueuePromptFile(int id);
    int LineIndex() const;
    WORD LanguageId() const;
    bool HasString(UINT id) const;
    // The caller's phone-book record, as the panel's caller address holds it.
    BOOL GetCallerPersonRecord(ADDR_RECORD& record) const;
    // The panel reports string 9671 or 9672: the personal file of the caller is missing.
    void ReportPersonalFileMissing(UINT id, const std::string& path) const;

    // Messages (CCallHandlerMessages.cpp).
    // Makes the new message where there is none yet, and draws its next component's ids; none
    // without a mailbox.
    COMPONENT_IDS NewMessageComponentIds();
    // A new incoming message of the mailbox in the folder, from the caller (or, for a
    // conversation of an outgoing call, the party dialled).
    std::unique_ptr<CIncoming> BuildIncoming(DWORD mailboxId, DWORD folder,
                                             bool fromDialledParty) const;
    // A message's subject from the caller ID: name and number, either one, or the unknown
    // caller's text.
    std::string CallerSubject(const std::string& name, const std::string& number) const;

    CCallHost& m_host;
    CCallClock m_defaultClock;
    CCallClock* m_pClock = &m_defaultClock;
    std::unique_ptr<FaxTransport> m_pFaxTransport;
    std::unique_ptr<PagerTransport> m_pPagerTransport;
    std::unique_ptr<MailboxTransport> m_pMailboxTransport;
    CCallPanel* m_pPanel = nullptr;
    CCallServers* m_pServers = nullptr;
    StreamDeadline m_streamDeadline;

    BOOL m_bEndingState = FALSE;
    BOOL m_bInTransition = FALSE;
    std::deque<WORD> m_aStateQueue;
    std::array<std::unique_ptr<CCallState>, CH_STATE_COUNT> m_pStates;
    CCallMenuState* m_pMenuState = nullptr; // slot 1 when a voice menu is installed
    BOOL m_bHandsetOffHook = FALSE;
    BOOL m_bHandsetAudio = FALSE;
    BOOL m_bSuppressHangup = FALSE;
    BOOL m_bPulseAssumed = TRUE;
    BOOL m_bOutgoingCheckEnabled = FALSE;
    CCallState* m_pCurrentState = nullptr;
    CMailboxDoc* m_pActiveMailbox = nullptr;
    CTime m_timeLastHangup;
    WORD m_wCallDirection = kNoDirection;
    BOOL m_bHandlingDtmf = FALSE;
    BOOL m_bIgnoreDtmf = FALSE;
    std::deque<WORD> m_aDtmfQueue;
    BOOL m_bAutoAnswerEnabled = TRUE;
    BOOL m_bCallScreening = FALSE;
    std::int64_t m_dwLastRingTick = 0;    // the clock's tick of the last ring; 0 none
    std::int64_t m_dwCallFailureTick = 0; // the clock's tick of the shown call failure; 0 none
    BOOL m_bCheckingOutgoing = FALSE;     // an outgoing check runs
    BOOL m_bRunningQueue = FALSE;         // CheckOutgoingQueue runs
    BOOL m_bDiskWarningShown = FALSE;
    int m_nOemDisplayCountdown = 5;
    std::string m_strDialNumber;
    PAGER_INFO m_PagerInfo{};
    BOOL m_bIgnoreStreamRequests = FALSE;
    std::string m_strAudioFilename;
    std::string m_strCallerName;
    std::string m_strCallerNumber;
    std::string m_strFaxFilename;
    std::string m_strFaxRemoteId;
    std::string m_strAudioQueue;
    std::unique_ptr<QRVWave> m_pStreamAudioIn;
    std::unique_ptr<QRVWave> m_pStreamAudioOut;
    std::unique_ptr<QRVFax> m_pStreamFaxIn;
    std::unique_ptr<QRVFax> m_pStreamFaxOut;
    std::unique_ptr<QRVPage> m_pStreamPager;
    BOOL m_bSynchronousAudio = FALSE;
    std::chrono::milliseconds m_synchronousLength{0};
    std::unique_ptr<CIncoming> m_pNewMessage;
    int m_nHoldReturnState = -1;
    UINT m_nHoldTimer = 0;
    WORD m_wHoldRepeatCountdown = 0xFFFF;
    UINT m_nTickTimer = 0;
    int m_nOutgoingCountdown = 0;
    int m_nPagerMinuteCountdown = 0;
    CAudio* m_pConversationAudio = nullptr;
    std::unique_ptr<QRVWave> m_pStreamConversation;
    DWORD m_idConversationMailbox = kNoMailbox;
    int m_nIncomingLine = 1;
    int m_nOutgoingLine = 1;
    BOOL m_bOwnerMenus = FALSE;
    WORD m_wInactivityCountdown = 5; // seconds of line time
    int m_nStalledSeconds = 0;       // line seconds with nothing played, recorded or keyed
    WORD m_wOwnerInactivityPeriod = 5;
    BOOL m_bOnHold = FALSE;
    BOOL m_bHoldRepeatSuppressed = FALSE;
    BOOL m_bSwitchingHandset = FALSE;
    std::unique_ptr<QRVSpeakerphone> m_pSpeakerphone;
    BOOL m_bMuted = FALSE;
    BOOL m_bHandlingSilence = FALSE;
    WPARAM m_nPendingDisconnect = 0; // a hang-up heard while a state was being ended
    // The speaker level call screening silenced for a prompt, restored for the recording.
    DWORD m_dwScreenedSpeakerLevel = 0xFFFFFFFF;
    // The live watches, the serial the next one gets, and for each running wait (innermost
    // last) the first serial it does not watch over.
    std::vector<CCallWatch*> m_aWatches;
    std::uint64_t m_nNextWatchSerial = 0;
    std::vector<std::uint64_t> m_aWaitMarks;
};
