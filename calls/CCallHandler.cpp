/*
 * Routes the media framework's window messages during a call: handlers update the panel, the
 * streams or the caller's details and pass rings, digits, fax tones, silences and stopped streams
 * on to the current state. The constructor fills the state slots, Create makes the window that
 * messages and timers need, and Start then enters CH_STATE_WAITING_FOR_CALL. Digits go through a
 * queue, because one can arrive while another is being handled or a synchronous prompt plays. A
 * normal disconnect outside a conversation is passed on as two silences, while in a conversation
 * it hangs up at once.
 */
#include "calls/CCallHandler.h"

#include "calls/CCallHost.h"
#include "calls/CCallMenuState.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "calls/CCallWatch.h"
#include "calls/CStateGoodbye.h"
#include "calls/CStateHandsFree.h"
#include "calls/CStateHangup.h"
#include "calls/CStateOnHold.h"
#include "calls/CStatePickup.h"
#include "calls/CStateReceiveFax.h"
#include "calls/CStateSendFax.h"
#include "calls/CStateSendPager.h"
#include "calls/CStateSoft.h"
#include "calls/CStateVideoPhone.h"
#include "calls/CStateWaitForFax.h"
#include "calls/CStateWaitingForCall.h"
#include "calls/FaxTransport.h"
#include "calls/MailboxTransport.h"
#include "calls/PagerTransport.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVCall.h"
#include "platform/media/QRVFax.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVPage.h"
#include "platform/media/QRVSpeakerphone.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/WinApi.h"
#include "resources/module/CallIds.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CStoreContext.h"

#include <algorithm>

CCallHandler::CCallHandler(CCallHost& host)
    : m_host(host), m_streamDeadline([](std::chrono::milliseconds length) {
          // A stream 20 seconds long gets a deadline of 25 seconds.
          return length + std::chrono::seconds(5);
      }),
      m_timeLastHangup(CTime::GetCurrentTime())
{
    m_pFaxTransport = std::make_unique<FaxTransport>(*this);
    m_pPagerTransport = std::make_unique<PagerTransport>(*this);
    m_pMailboxTransport = std::make_unique<MailboxTransport>(*this);
    m_strCallerName = LoadString(IDS_NO_CALLER);
    CreateStates();
}

CStoreContext& CCallHandler::GetStoreContext() const
{
    return m_host.GetStoreContext();
}

CCallHandler::~CCallHandler()
{
    // A running call is hung up through the state machine while the window, the transports and the
    // state objects still exist.
    if (!IsIdle()) {
        SwitchStates(CH_STATE_HANGUP);
        PerformStateTransition();
    }
    // Destroyed here and not left to the base class: until this body ends, WindowProc still
    // resolves to this class, so WM_DESTROY can reach OnDestroy, which needs the transports and
    // the clock.
    DestroyWindow();
    m_pCurrentState = nullptr;
    // Code still waiting further up the stack finds its handler gone.
    for (CCallWatch* watch : m_aWatches)
        watch->m_pHandler = nullptr;
}

void CCallHandler::CreateStates()
{
    // The states of the other slots come with their own operations (InstallState); until then
    // a slot runs the base behaviour.
    for (WORD slot = 0; slot < CH_STATE_COUNT; ++slot)
        if (slot != CH_STATE_NONE)
            m_pStates[slot] = std::make_unique<CCallState>();
    auto menu = std::make_unique<CStateSoft>(m_host.GetSettings());
    // m_pStates owns the menu under its base type; this second pointer keeps the menu type and
    // must be changed together with the slot.
    m_pMenuState = menu.get();
    m_pStates[CH_STATE_SOFT] = std::move(menu);
    m_pStates[CH_STATE_WAITING_FOR_CALL] = std::make_unique<CStateWaitingForCall>();
    m_pStates[CH_STATE_WAIT_FOR_FAX] = std::make_unique<CStateWaitForFax>();
    m_pStates[CH_STATE_RECEIVE_FAX] = std::make_unique<CStateReceiveFax>();
    m_pStates[CH_STATE_SEND_FAX] = std::make_unique<CStateSendFax>();
    m_pStates[CH_STATE_SEND_PAGER] = std::make_unique<CStateSendPager>();
    m_pStates[CH_STATE_HANDS_FREE] = std::make_unique<CStateHandsFree>();
    m_pStates[CH_STATE_VIDEO_PHONE] = std::make_unique<CStateVideoPhone>();
    m_pStates[CH_STATE_PICKUP] = std::make_unique<CStatePickup>();
    m_pStates[CH_STATE_ON_HOLD] = std::make_unique<CStateOnHold>();
    m_pStates[CH_STATE_GOODBYE] = std::make_unique<CStateGoodbye>();
    m_pStates[CH_STATE_HANGUP] = std::make_unique<CStateHangup>();
}

void CCallHandler::InstallState(WORD slot, std::unique_ptr<CCallState> state)
{
    // CH_STATE_SOFT is refused because replacing it here would leave m_pMenuState pointing at the
    // freed menu; InstallMenuState updates both.
    Q_ASSERT(slot < CH_STATE_COUNT && slot != CH_STATE_NONE && slot != CH_STATE_SOFT);
    // The assignment below frees the old object, so it must not be the state the machine is in.
    Q_ASSERT(m_pCurrentState != m_pStates[slot].get());
    m_pStates[slot] = std::move(state);
}

void CCallHandler::InstallMenuState(std::unique_ptr<CCallMenuState> state)
{
    Q_ASSERT(m_pCurrentState != m_pStates[CH_STATE_SOFT].get());
    // Read before the move, which leaves the parameter empty.
    m_pMenuState = state.get();
    m_pStates[CH_STATE_SOFT] = std::move(state);
}

kx::Result<void, kx::WinError> CCallHandler::Create()
{
    return CreateHidden();
}

BOOL CCallHandler::Start()
{
    // A restart ends the running state and passes through the hang-up state by direct calls,
    // without the queue. Whatever transitions were requested by then are dropped, so that they
    // cannot act on the fresh machine.
    if (m_pCurrentState) {
        m_pCurrentState->End(*this);
        m_pStates[CH_STATE_HANGUP]->Begin(*this);
        m_pStates[CH_STATE_HANGUP]->End(*this);
        m_aStateQueue.clear();
    }
    // A restart keeps the timer that already runs; 0 means there is none, also after a failed
    // StartTick, so the next Start tries again.
    if (m_nTickTimer == 0)
        m_nTickTimer = m_pClock->StartTick(*this, kTickTimer);
    const int minutes = m_host.GetSettings().GetConfigInt("PollingPeriod", 1);
    // Counted in seconds: a PollingPeriod of 5 gives 300, the default of 1 gives 60.
    m_nOutgoingCountdown = minutes * 60;
    m_nPagerMinuteCountdown = 60;
    m_bOutgoingCheckEnabled = TRUE;
    if (m_pServers && m_pServers->HasOemServer())
        m_pServers->SetDisplayCountdown(5);
    ReloadInactivity();
    m_pCurrentState = m_pStates[CH_STATE_WAITING_FOR_CALL].get();
    // Told before Begin runs, so that code still waiting from before a restart learns that its
    // call has moved on.
    NoteCallMoved();
    m_pCurrentState->Begin(*this);
    return TRUE;
}

CCallState* CCallHandler::GetState(WORD slot) const
{
    return slot < CH_STATE_COUNT ? m_pStates[slot].get() : nullptr;
}

BOOL CCallHandler::IsCurrentState(WORD slot) const
{
    // The null test is needed: CH_STATE_NONE and a slot out of range both give a null state, which
    // would otherwise match a machine that has not started.
    return m_pCurrentState && m_pCurrentState == GetState(slot);
}

BOOL CCallHandler::IsIdle() const
{
    return !m_pCurrentState || IsCurrentState(CH_STATE_WAITING_FOR_CALL);
}

LRESULT CCallHandler::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case MSGID_QRV_STREAM_STOPPED:
        return OnStreamStopped(wParam, lParam);
    case MSGID_QRV_RING:
        OnRing(wParam, lParam);
        return 0;
    case MSGID_QRV_DTMF:
        OnDTMF(wParam);
        return 0;
    case kMsgDrainDtmf:
        // The digits stay queued when the request is ignored: a drain already running takes them
        // itself, and a playing prompt holds them back.
        if (!m_bHandlingDtmf && !m_bSynchronousAudio)
            DrainDtmf();
        return 0;
    case MSGID_QRV_CNG:
        OnCNG();
        return 0;
    case MSGID_QRV_SILENCE:
        OnGlobalSilence();
        return 0;
    case MSGID_QRV_LINE_SECOND:
        OnLineSecond();
        return 0;
    case MSGID_QRV_LINE_STATE:
        if (m_pPanel)
            m_pPanel->ShowLineState(wParam != 0);
        return 0;
    case MSGID_QRV_FAX_STATUS:
        if (m_pPanel)
            m_pPanel->ShowFaxStatus(static_cast<UINT>(wParam));
        return 0;
    case MSGID_QRV_FAX_PAGE:
        if (m_pPanel)
            m_pPanel->ShowFaxPageNumber(static_cast<int>(wParam));
        return 0;
    case MSGID_QRV_FAX_REMOTE_ID:
        OnFaxRemoteId(wParam);
        return 0;
    case MSGID_QRV_CALLER_ID:
        OnCallerId(wParam);
        return 0;
    case MSGID_QRV_HANDSET:
        OnHandsetState(wParam);
        return 0;
    case MSGID_QRV_CONNECTED:
        OnLineConnected(lParam);
        return 0;
    case MSGID_QRV_DISCONNECTED:
        OnLineDisconnected(wParam, lParam);
        return 0;
    case MSGID_QRV_DIAL_REQUEST:
        OnDialRequest(lParam);
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CCallHandler::OnDestroy()
{
    // A fax or pager call cut off by the end of the program did not go through: it is tried
    // again. A delivery to a mailbox is complete once Send returned.
    (void)m_pFaxTransport->AttemptFailed();
    (void)m_pPagerTransport->AttemptFailed();
    (void)m_pMailboxTransport->AttemptFinished();
    // The timer belongs to the window, so it is stopped while the window can still be named; the
    // zero lets a later Start set a new one.
    if (m_nTickTimer) {
        m_pClock->StopTick(*this, m_nTickTimer);
        m_nTickTimer = 0;
    }
}

LRESULT CCallHandler::OnStreamStopped(WPARAM reason, LPARAM handle)
{
    // Matched by the framework's handle only: a late notice of a stream already forgotten
    // names a handle no live stream has, whatever address a newer stream took.
    auto owns = [handle](const auto& stream) { return stream && stream->GetHandle() == handle; };
    // A conversation recording runs beside the call, so its end is settled here without telling
    // the current state. The stream stays in its member, to be dealt with by the record command or
    // EndConversation.
    if (owns(m_pStreamConversation)) {
        if (m_pPanel)
            m_pPanel->RecordCommand();
        else
            EndConversation();
        return 0;
    }
    enum class Kind
    {
        Recording,
        Playback,
        Fax,
        Pager
    };
    // Takes the stream out of its member before the state hears of the end. IsRecording, for one,
    // then answers FALSE, and the state can start a new stream in the same member while the old
    // object lives on until this function returns.
    std::unique_ptr<QRVStream> stopped;
    Kind kind;
    if (owns(m_pStreamAudioIn)) {
        m_pStreamAudioIn->CloseRecord();
        stopped = std::move(m_pStreamAudioIn);
        kind = Kind::Recording;
    } else if (owns(m_pStreamAudioOut)) {
        stopped = std::move(m_pStreamAudioOut);
        kind = Kind::Playback;
    } else if (owns(m_pStreamFaxIn)) {
        stopped = std::move(m_pStreamFaxIn);
        kind = Kind::Fax;
    } else if (owns(m_pStreamFaxOut)) {
        stopped = std::move(m_pStreamFaxOut);
        kind = Kind::Fax;
    } else if (owns(m_pStreamPager)) {
        stopped = std::move(m_pStreamPager);
        kind = Kind::Pager;
    } else if (owns(m_pSpeakerphone)) {
        // It ends with the call; an error means the sound device gave up under it.
        m_pSpeakerphone.reset();
        if (reason != QRV_REASON_DONE)
            ShowNoSoundDevice();
        return 0;
    } else {
        // The notice matches no stream held here, so nothing is changed.
        return -1;
    }

    if (m_pPanel && !IsCurrentState(CH_STATE_ON_HOLD))
        m_pPanel->ClearStatusText();
    // The countdown starts afresh at the stream's end, which gives the caller the full period to
    // respond after a prompt.
    ReloadInactivity();
    switch (kind) {
    case Kind::Recording:
        // A recording stops by itself with an error only when its file cannot be written on:
        // the disk filled. What it recorded until then stays, and is filed as usual.
        if (reason != QRV_REASON_DONE)
            m_host.ReportError("A recording stopped early, its file could not be written (is the "
                               "disk full?); what was recorded is kept in " +
                               m_strAudioFilename);
        if (m_pServers && m_pServers->HasOemServer()) {
            m_pServers->SetIRStatus(m_pServers->GetPreviousIRStatus());
            m_pServers->DisplayIRInformation();
        }
        break;
    case Kind::Playback:
        if (IsCurrentState(CH_STATE_ON_HOLD)) {
            // Only a HoldRepeat of 2 sets the countdown, to 60 when no HoldRepeatInterval is
            // configured; the default of 1 leaves it as it was.
            if (m_host.GetSettings().GetConfigLineInt(LineIndex(), "HoldRepeat", 1) == 2) {
                const int interval =
                    m_host.GetSettings().GetConfigLineInt(LineIndex(), "HoldRepeatInterval", 60);
                m_wHoldRepeatCountdown = static_cast<WORD>(interval);
            }
        }
        break;
    case Kind::Fax:
        if (m_pPanel)
            m_pPanel->ShowFaxStatus(IDS_FAX_STATUS_ENDED);
        break;
    case Kind::Pager:
        break;
    }

    // During a synchronous prompt only the flag is cleared. The code that started the prompt is
    // still waiting further up the stack and goes on by itself, so the state gets no
    // OnStreamStopped.
    if (m_bSynchronousAudio) {
        m_bSynchronousAudio = FALSE;
    } else if (m_pCurrentState) {
        // The state may use the stream during this call but must not keep the pointer: the object
        // is freed when this function returns.
        m_pCurrentState->OnStreamStopped(*this, stopped.get(), reason);
        PerformStateTransition();
    }
    return 0;
}

void CCallHandler::OnRing(WPARAM rings, LPARAM call)
{
    // In Internet mode a ring leaves no trace, not even its tick.
    if (m_pPanel && m_pPanel->IsInternetMode())
        return;
    m_host.SetLineOwnerKexora(TRUE);
    if (m_pPanel)
        m_pPanel->EndAutoRedial();
    // Noted before the state runs, so that whatever asks for a recent ring while handling this one
    // already finds it.
    m_dwLastRingTick = m_pClock->TickMs();
    if (m_pPanel)
        m_pPanel->NoteRing();
    if (m_pCurrentState) {
        m_pCurrentState->OnRing(*this, LOWORD(rings), QRVCall::FromHandle(call));
        PerformStateTransition();
    }
}

void CCallHandler::OnDTMF(WPARAM code)
{
    // Digits pressed while a synchronous prompt plays are kept and handled after it; while a
    // recording is being started they are dropped.
    if (m_bIgnoreDtmf && !m_bSynchronousAudio)
        return;
    // A digit counts as activity when it arrives, even if it is only queued.
    ReloadInactivity();
    m_nStalledSeconds = 0;
    // A tone digit shows that the caller's telephone can send tones.
    m_bPulseAssumed = FALSE;
    m_aDtmfQueue.push_back(static_cast<WORD>(code));
    // Keeps digits in order. If 1 is being handled and 2 arrives during a wait, 2 is only queued,
    // and the outer loop in DrainDtmf takes it once 1 is done. With a prompt playing outside a
    // drain, the digits wait for kMsgDrainDtmf.
    if (m_bHandlingDtmf || m_bSynchronousAudio)
        return;
    DrainDtmf();
}

void CCallHandler::DrainDtmf()
{
    // OnDTMF and the kMsgDrainDtmf case test this flag before they call; a nested drain would
    // clear it while the outer loop still runs.
    m_bHandlingDtmf = TRUE;
    while (!m_aDtmfQueue.empty()) {
        // Taken off first: the call may end while the digit is handled, and the digits kept
        // for it go with it.
        const WORD code = m_aDtmfQueue.front();
        m_aDtmfQueue.pop_front();
        if (m_pCurrentState)
            m_pCurrentState->OnDTMF(*this, code);
        // Run after every digit, so that the next one goes to the state this one chose: with 1 and
        // 2 queued, a transition asked for by 1 decides who receives 2.
        PerformStateTransition();
    }
    m_bHandlingDtmf = FALSE;
    m_aDtmfQueue.shrink_to_fit();
}

void CCallHandler::OnCNG()
{
    // A fax tone reaches the state only with a mailbox active. Where there is none the default
    // mailbox is tried, and the tone is ignored if that fails.
    if (!m_pActiveMailbox &&
        !SetActiveMailbox(CMailboxDoc::GetDefaultMailboxId(m_host.GetSettings())))
        return;
    if (!m_pActiveMailbox)
        return;
    if (m_pCurrentState) {
        m_pCurrentState->OnCNG(*this);
        PerformStateTransition();
    }
}

void CCallHandler::OnGlobalSilence()
{
    if (m_bHandlingSilence)
        return; // a silence inside the handling of one
    m_bHandlingSilence = TRUE;
    if (m_pCurrentState) {
        m_pCurrentState->OnSilence(*this);
        // Still under the flag, so a silence that arises while the next state begins is dropped
        // too.
        PerformStateTransition();
    }
    m_bHandlingSilence = FALSE;
}

void CCallHandler::OnFaxRemoteId(WPARAM block)
{
    if (const std::vector<BYTE>* bytes = QRVBlock::Lock(block)) {
        m_strFaxRemoteId = QRVBlock::ReadText(*bytes, 0, bytes->size());
        // The text has been copied out by now; a block that could not be locked is neither read
        // nor freed.
        QRVBlock::Free(block);
        if (m_pPanel)
            m_pPanel->ShowFaxRemoteId(m_strFaxRemoteId);
    }
}

void CCallHandler::OnCallerId(WPARAM block)
{
    const std::vector<BYTE>* bytes = QRVBlock::Lock(block);
    if (!bytes)
        return;
    // The number may take up the bytes as far as the name's offset, so reading it cannot run into
    // the name.
    constexpr std::size_t kNumberRoom = QRVBlock::kCallerNameOffset - QRVBlock::kCallerNumberOffset;
    std::string number = QRVBlock::ReadText(*bytes, QRVBlock::kCallerNumberOffset, kNumberRoom);
    std::string name = QRVBlock::ReadText(*bytes, QRVBlock::kCallerNameOffset,
                                          QRVBlock::kCallerIdSize - QRVBlock::kCallerNameOffset);
    // Freed before the mode check, so that a caller ID ignored in Internet mode does not leave its
    // block behind; number and name are copies.
    QRVBlock::Free(block);
    if (m_pPanel && m_pPanel->IsInternetMode())
        return;
    m_strCallerName = std::move(name);
    m_strCallerNumber = std::move(number);
    if (m_pPanel)
        m_pPanel->SetCallerId(m_strCallerName, m_strCallerNumber);
}

void CCallHandler::OnHandsetState(WPARAM offHook)
{
    // Reduced to 0 or 1 so that the comparison with the stored value holds for other non-zero
    // values; a repeated report then changes nothing.
    const BOOL now = offHook != 0;
    if (now == m_bHandsetOffHook)
        return;
    m_bHandsetOffHook = now;
    if (m_pPanel && (IsCurrentState(CH_STATE_HANDS_FREE) || IsCurrentState(CH_STATE_PICKUP) ||
                     IsCurrentState(CH_STATE_ON_HOLD) || IsCurrentState(CH_STATE_SOFT)))
        m_pPanel->SetPickupSwitch(now);
    m_bHandsetAudio = now;
    // Lifting the handset moves the sound to the telephone; putting it down leaves the panel's
    // device as it is.
    if (m_pPanel && now)
        m_pPanel->SetAudioDevice(CCallPanel::AudioDevice::TelephoneDevice);
}

BOOL CCallHandler::IsOwnLine(LPARAM line) const
{
    QRVLine* own = m_host.GetKexoraLine();
    // Without a line of its own the handler treats every notice as another line's.
    return own && own->GetHandle() == line;
}

void CCallHandler::OnLineConnected(LPARAM line)
{
    if (IsOwnLine(line) && m_pPanel) {
        m_pPanel->EndSingleDigitDialling();
        m_pPanel->OnCallConnected();
    }
}

void CCallHandler::OnLineDisconnected(WPARAM mode, LPARAM line)
{
    // A mode of 0 names no kind of hang-up and is ignored.
    if (!IsOwnLine(line) || mode == 0)
        return;
    if (m_bEndingState) {
        // A state being ended drops what it is asked: the hang-up is for the state that follows,
        // once the transition is over (PerformStateTransition), else the call would go on
        // into the next state on a line nobody is on.
        m_nPendingDisconnect = mode;
        return;
    }
    HandleDisconnect(mode);
}

void CCallHandler::HandleDisconnect(WPARAM mode)
{
    // A conversation's failure is the user's to see; a fax's or a pager's transport reports its
    // own.
    const bool conversation = IsCurrentState(CH_STATE_HANDS_FREE) ||
                              IsCurrentState(CH_STATE_PICKUP) || IsCurrentState(CH_STATE_ON_HOLD);
    // Modes are tested as bits and Busy comes first: a mode with both Busy and Normal hangs up
    // here and sends no silences. The redial is told of a busy line whether or not this was a
    // conversation.
    if (mode & static_cast<WPARAM>(LineDisconnectMode::Busy)) {
        GoHangup();
        if (conversation)
            ShowCallFailure(mode);
        if (m_pPanel)
            m_pPanel->ReportRedialBusy();
        return;
    }
    if (conversation) {
        // Hung up first, because a stream that stops on the way can clear the status text in
        // OnStreamStopped and would wipe out the failure shown. A plain hang-up shows no text.
        // Outside a conversation, a mode with neither Busy nor Normal does nothing.
        GoHangup();
        ShowCallFailure(mode);
    } else if (mode & static_cast<WPARAM>(LineDisconnectMode::Normal)) {
        // Two silences: the voice menu saves what it recorded, then says goodbye.
        SendMessage(MSGID_QRV_SILENCE);
        // SendMessage returns only after the message was handled, so this silence goes to the
        // state that the first one led to. Both are dropped if a silence is already being handled.
        SendMessage(MSGID_QRV_SILENCE);
    }
}

void CCallHandler::ShowCallFailure(WPARAM mode)
{
    UINT id = 0;
    if (mode & static_cast<WPARAM>(LineDisconnectMode::Busy))
        id = IDS_CALL_FAILED_BUSY;
    else if (mode & static_cast<WPARAM>(LineDisconnectMode::NoAnswer))
        id = IDS_CALL_FAILED_NO_ANSWER;
    else if (mode & static_cast<WPARAM>(LineDisconnectMode::Unreachable))
        id = IDS_CALL_FAILED_UNREACHABLE;
    // A mode without any of the three causes, such as a normal hang-up, leaves the status line
    // alone.
    if (id == 0 || !m_pPanel)
        return;
    m_pPanel->SetStatusTextId(id);
    // 0 means that no failure is shown, so a clock that reads 0 is noted as 1.
    m_dwCallFailureTick = std::max<std::int64_t>(m_pClock->TickMs(), 1);
}

void CCallHandler::ResetCallerStrings()
{
    // Name and number differ when unknown: the name becomes a text to display, the number is
    // empty.
    m_strCallerName = LoadString(IDS_NO_CALLER);
    m_strCallerNumber.clear();
}
