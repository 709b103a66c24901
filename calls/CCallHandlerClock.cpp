// CCallHandler: the housekeeping clock. Timer 1 ticks once a second; the background work runs
// as WM_TIMER requests the handler posts to itself (3 outgoing check, 4 message counts, 5 minute
// tick, 6 disk space, 8 the OEM display), and timer 2 repeats the hold audio. A call's own
// time-outs (its inactivity, a call that stalls) count the line's seconds, which the line
// reports as the far end sends its audio: at any pace they mean the same stretch of the call.
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "calls/FaxTransport.h"
#include "calls/MailboxTransport.h"
#include "calls/PagerTransport.h"
#include "platform/kxhelp/CSettings.h"
#include "resources/module/CallIds.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"

#include <vector>

namespace {

constexpr UINT kMessageCounts = 4;
constexpr UINT kMinuteTick = 5;
constexpr UINT kDiskSpace = 6;
constexpr UINT kOemDisplay = 8;
constexpr std::int64_t kRingGapMs = 6500;
constexpr int kRingGapSeconds = (kRingGapMs + 999) / 1000;
constexpr std::int64_t kHangupGapSeconds = 5;
// How long the status line names the cause of a call that was not put through.
constexpr std::int64_t kCallFailureShownMs = 10000;
// As long as the virtual line waits for a far end that sends nothing.
constexpr int kStalledCallSeconds = 30;

int PollingSeconds(const CSettings& settings)
{
    return std::max(settings.GetConfigInt("PollingPeriod", 1), 1) * 60;
}

} // namespace

void CCallHandler::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kTickTimer:
        OnTick();
        break;
    case kHoldTimer:
        OnHoldTick();
        break;
    case kOutgoingCheck:
        OnOutgoingCheck();
        break;
    case kMessageCounts:
        if (IsIdle() && m_pPanel)
            m_pPanel->RefreshMessageCounts();
        break;
    case kMinuteTick:
        OnMinuteTick();
        break;
    case kDiskSpace:
        OnDiskSpaceCheck();
        break;
    case kOemDisplay:
        if (IsIdle() && m_pServers && m_pServers->HasOemServer())
            m_pServers->RefreshIdleDisplay();
        break;
    default:
        break;
    }
}

BOOL CCallHandler::IsRecentRing() const
{
    return m_dwLastRingTick != 0 && m_pClock->TickMs() - m_dwLastRingTick <= kRingGapMs;
}

void CCallHandler::OnTick()
{
    const BOOL idle = IsIdle();
    const BOOL redialling = m_pPanel && m_pPanel->IsAutoRedialActive();
    if (m_pPanel) {
        if (idle)
            m_pPanel->CheckBufferedDialTimeout();
        else
            m_pPanel->CheckSingleDigitTimeout();
    }
    if (--m_nOutgoingCountdown == 0) {
        PostMessage(WM_TIMER, kDiskSpace);
        PostMessage(WM_TIMER, kMessageCounts);
        PostMessage(WM_TIMER, kOutgoingCheck);
    }
    if (!redialling && --m_nPagerMinuteCountdown <= 0) {
        PostMessage(WM_TIMER, kMinuteTick);
        m_nPagerMinuteCountdown = 60;
    }
    if (m_pServers && m_pServers->HasOemServer() && !redialling && --m_nOemDisplayCountdown <= 0) {
        PostMessage(WM_TIMER, kOemDisplay);
        m_nOemDisplayCountdown = 5;
    }
    if (m_pPanel) {
        if (idle && !m_pPanel->IsInternetMode())
            m_pPanel->ResetCallTimer();
        else
            m_pPanel->UpdateCallDuration();
        m_pPanel->PollAutoRedial();
    }
    if (m_dwCallFailureTick != 0 &&
        (!idle || m_pClock->TickMs() - m_dwCallFailureTick > kCallFailureShownMs)) {
        // Shown long enough, or another call has the status line now.
        if (idle && m_pPanel)
            m_pPanel->ClearStatusText();
        m_dwCallFailureTick = 0;
    }
    if (idle && m_dwLastRingTick != 0 && m_pClock->TickMs() - m_dwLastRingTick > kRingGapMs) {
        // The caller stopped ringing without being answered.
        if (m_pPanel) {
            m_pPanel->ClearCallerId();
            m_pPanel->ClearStatusText();
        }
        m_dwLastRingTick = 0;
        if (m_pServers && m_pServers->HasOemServer()) {
            m_pServers->NotifyToPM(1);
            m_pServers->SetIRStatus(CCallServers::kIRIdle);
            m_pServers->DisplayIRInformation();
        }
    }
}

void CCallHandler::OnLineSecond()
{
    if (IsIdle())
        return;
    if (m_wInactivityCountdown > 0 && --m_wInactivityCountdown == 0) {
        ReloadInactivity();
        if (!IsStreamInProgress())
            SendMessage(MSGID_QRV_SILENCE);
    }
    // A call the system takes alone in which nothing plays or records and no key comes serves
    // nobody: it ends, as the line ends a call whose far end sends nothing. The inactivity in
    // force has its turn first: a silent owner hears goodbye after a minute, and is not cut off.
    const BOOL unattended = IsCurrentState(CH_STATE_SOFT) ||
                            IsCurrentState(CH_STATE_WAIT_FOR_FAX) ||
                            IsCurrentState(CH_STATE_GOODBYE);
    if (!unattended || IsStreamInProgress()) {
        m_nStalledSeconds = 0;
        return;
    }
    if (++m_nStalledSeconds < kStalledCallSeconds + InactivityPeriod())
        return;
    m_host.ReportError("A call in which nothing was played or recorded for " +
                       std::to_string(m_nStalledSeconds) + " seconds was ended.");
    m_nStalledSeconds = 0;
    (void)GoHangup();
}

void CCallHandler::OnHoldTick()
{
    if (m_wHoldRepeatCountdown == 0xFFFF)
        return;
    --m_wHoldRepeatCountdown;
    if (m_wHoldRepeatCountdown == 0)
        (void)OutputHoldFile();
}

void CCallHandler::OnOutgoingCheck()
{
    if (m_bCheckingOutgoing)
        return; // the running check reloads the countdown
    // Every check reloads the countdown, also one that gives up its turn: a check dropped while
    // the panel redials or a call runs must not stop the Outbox's retries for good.
    m_nOutgoingCountdown = PollingSeconds(m_host.GetSettings());
    if ((m_pPanel && m_pPanel->IsAutoRedialActive()) || !IsIdle())
        return;
    const CMailboxIndex& index = GetStoreContext().Host().GetMailboxIndex();
    const CTime now = m_pClock->Now();
    if (!index.AnyUnsentMail() || index.GetEarliestSendTime() > now)
        return;
    if (now.GetTime() - m_timeLastHangup.GetTime() < kHangupGapSeconds) {
        m_nOutgoingCountdown = static_cast<int>(kHangupGapSeconds);
        return;
    }
    if (IsRecentRing()) {
        m_nOutgoingCountdown = kRingGapSeconds;
        return;
    }
    m_bCheckingOutgoing = TRUE;
    m_host.ShowWaitCursor(TRUE);
    CheckOutgoingQueue();
    m_host.ShowWaitCursor(FALSE);
    m_bCheckingOutgoing = FALSE;
}

void CCallHandler::CheckOutgoingQueue()
{
    if (m_bRunningQueue || !m_bOutgoingCheckEnabled)
        return;
    const LONG due = GetStoreContext().Host().GetMailboxIndex().GetNextMailboxToSend();
    if (due < 0)
        return;
    const auto mailboxId = static_cast<DWORD>(due);
    CMailboxDoc* mailbox = m_host.OpenMailbox(mailboxId);
    if (!mailbox)
        return;
    m_bRunningQueue = TRUE;
    auto canSend = [this] { return IsIdle() && !(m_pPanel && m_pPanel->IsInternetMode()); };
    std::vector<DWORD> ids;
    if (CFolder* outbox = mailbox->GetFolder(CFolder::kOutbox)) {
        for (auto pos = outbox->GetFirstMessagePosition(); pos != CFolder::kEnd;)
            ids.push_back(outbox->GetNextMessage(pos)->GetHeader()->dwMessageId);
    }
    auto inOutbox = [&](DWORD id) -> COutgoing* {
        auto* message = dynamic_cast<COutgoing*>(mailbox->FindMessage(id));
        return message && message->GetHeader()->dwFolderId == CFolder::kOutbox ? message : nullptr;
    };
    // Hands one address on; FALSE when the message left the Outbox meanwhile.
    auto handOn = [&](COutgoing* message, CMsgAddress& address) {
        if (message->NeedsCoverPage())
            (void)message->CreateCoverPage(&address);
        switch (address.m_dwType) {
        case CMsgAddress::kTypeFax:
        case CMsgAddress::kTypeVoice:
            if (m_pFaxTransport->Send(*message, &address) == MessageTransport::kOk) {
                SwitchStates(CH_STATE_SEND_FAX);
                PerformStateTransition();
            }
            break;
        case CMsgAddress::kTypeMailbox:
            if (m_pMailboxTransport->Send(*message, &address) == MessageTransport::kOk)
                (void)m_pMailboxTransport->AttemptFinished();
            break;
        case CMsgAddress::kTypePager:
            if (m_pPagerTransport->Send(*message, &address) == MessageTransport::kOk) {
                SwitchStates(CH_STATE_SEND_PAGER);
                PerformStateTransition();
            }
            break;
        default:
            break;
        }
    };
    const WORD retries = mailbox->GetRecordPtr()->wFaxRetries;
    for (DWORD id : ids) {
        if (!canSend())
            break;
        COutgoing* message = inOutbox(id);
        if (!message || !message->m_bIdle || !message->IsPrepared())
            continue;
        for (bool copies : {false, true}) {
            std::size_t i = 0;
            while (canSend() && (message = inOutbox(id)) != nullptr) {
                const CAddressList& list =
                    copies ? message->GetCopyRecipients() : message->GetRecipients();
                if (i >= list.size())
                    break;
                CMsgAddress& address = *list[i];
                const std::size_t length = list.size();
                const bool ready = address.m_wStatus != COutgoing::kStatusSending &&
                                   address.m_wStatus != COutgoing::kStatusSent &&
                                   address.IsReadyToSend(retries, m_pClock->Now());
                if (!ready) {
                    ++i;
                    continue;
                }
                handOn(message, address);
                message = inOutbox(id);
                if (!message)
                    break;
                const CAddressList& after =
                    copies ? message->GetCopyRecipients() : message->GetRecipients();
                i = after.size() != length ? 0 : i + 1;
            }
            if (!inOutbox(id))
                break;
        }
    }
    mailbox->UpdateNextSendTime();
    m_host.CloseMailbox(mailboxId);
    m_bRunningQueue = FALSE;
}

void CCallHandler::OnMinuteTick()
{
    if (!IsIdle())
        return;
    CMailboxIndex& index = GetStoreContext().Host().GetMailboxIndex();
    std::vector<DWORD> due;
    for (const auto& entry : index.GetEntries()) {
        if (entry->m_wPagerCountdown != 0 && --entry->m_wPagerCountdown == 0)
            due.push_back(entry->m_dwMailboxId);
    }
    for (DWORD id : due) {
        CMailboxDoc* mailbox = m_host.OpenMailbox(id);
        if (!mailbox)
            continue;
        // A reminder switched off meanwhile stops here: it is not armed again.
        if (mailbox->GetRecordPtr()->bPagerReminder) {
            mailbox->QueuePagerMessage();
            if (CMailboxIndexEntry* entry = index.FindEntry(id))
                entry->m_wPagerCountdown = mailbox->GetRecordPtr()->wPagerReminderInterval;
        }
        index.SetModified();
        if (auto saved = index.Save(); !saved)
            m_host.ReportError("The mailbox index could not be saved after a pager reminder");
        m_host.CloseMailbox(id);
    }
}

void CCallHandler::OnDiskSpaceCheck()
{
    // A save the full disk refused lands by itself once there is room again.
    m_host.RetryRefusedSaves();
    if (!m_pPanel || !m_pPanel->IsAdvancedSkin() || !m_host.GetSettings().IsDiskFull())
        return;
    m_host.Beep();
    if (m_bDiskWarningShown)
        return;
    const DWORD level = m_host.GetSettings().GetDiskSpaceWarningLevel();
    m_bDiskWarningShown = TRUE;
    GetStoreContext().User().PlayErrorSound();
    GetStoreContext().User().ShowWarningText(FormatString(IDS_DISK_SPACE_LOW, {level >> 20}));
    m_bDiskWarningShown = FALSE;
}
