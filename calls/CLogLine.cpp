/*
 * Follows the calls on a telephone line and keeps a call-log record for each, driven by the line's
 * state and call-info events. Changes are made in memory and marked; StoreLater queues one event
 * that writes all marked records, while the idle state and the destructor write at once.
 * Activities use the same marks, and a call holds one of them at a time. An activity that starts
 * without a call waits in m_pending, and one that outlasts its call is finished on the copies in
 * m_ended and m_endedActivity.
 */
#include "calls/CLogLine.h"

#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CLogCall.h"
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVLine.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/CallIds.h"

#include <QDateTime>
#include <cstring>
#include <utility>

namespace {

constexpr DWORD kMonitorMediaModes = 0x7FFE;
constexpr DWORD kLineStates = 0x60C;
constexpr DWORD kAddressStates = 0x20;
constexpr DWORD kValidActivities = 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20;

LONG Now()
{
    return static_cast<LONG>(QDateTime::currentSecsSinceEpoch());
}

// Copies text cut at limit characters (and the field's room) and zero-terminated.
template <std::size_t N> void Put(char (&field)[N], const std::string& text, std::size_t limit)
{
    const std::size_t n = std::min({text.size(), limit, N - 1});
    // The whole field is cleared first, so nothing of a longer old value stays behind the new
    // text.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), n);
}

std::string Text(CCallHost& host, UINT id)
{
    return host.GetResources().Current().LoadString(id).value_or(std::string());
}

// Accepts exactly one known bit. activity & (activity - 1) removes the lowest set bit: 0x04 leaves
// 0 and passes, 0x05 leaves 0x04 and fails, and 0x40 already fails the mask.
bool IsOneActivity(DWORD activity)
{
    return activity != 0 && (activity & ~kValidActivities) == 0 && (activity & (activity - 1)) == 0;
}

} // namespace

CLogLine::CLogLine(CCallLog& log, CCallHost& host, std::function<BOOL()> inCall)
    : m_log(log), m_host(host), m_inCall(std::move(inCall))
{
}

CLogLine::~CLogLine()
{
    // Written while the calls are still there; a store that is still queued is dropped when
    // m_storeContext is destroyed.
    StoreMarked();
    (void)lineClose();
}

BOOL CLogLine::OpenMonitor(DWORD dwLineIndex)
{
    if (!FindLineIndex(dwLineIndex))
        return FALSE;
    // Monitor privilege lets the line report calls, those of other programs included, without
    // owning them.
    if (lineOpen(LINECALLPRIVILEGE_MONITOR, kMonitorMediaModes) != LINEERR_OK)
        return FALSE;
    (void)lineSetStatusMessages(kLineStates, kAddressStates);
    return TRUE;
}

// The casts to CLogCall in this class rely on this: a call created elsewhere would have no log
// record.
std::unique_ptr<CTapiCall> CLogLine::NewCall(DWORD dwOrigin)
{
    return std::make_unique<CLogCall>(*this, dwOrigin);
}

BOOL CLogLine::IsOwnLine() const
{
    QRVLine* own = m_host.GetKexoraLine();
    return own && own->GetLineName() == GetLineName();
}

void CLogLine::SetLineOwnerKexora(BOOL bOwned)
{
    // Compared as truth values, because a BOOL may hold any non-zero number. Only gaining the line
    // refreshes the records; losing it leaves them as they are.
    if ((bOwned != FALSE) == (m_bLineOwnerKexora != FALSE))
        return;
    m_bLineOwnerKexora = bOwned;
    if (bOwned)
        RefreshCallLogInfo();
}

void CLogLine::RefreshCallLogInfo()
{
    POSITION position = GetHeadCallPosition(0);
    while (position) {
        if (auto* call = dynamic_cast<CLogCall*>(GetNextCall(position, 0)))
            UpdateCallLogInfo(call);
    }
}

// Fills the record from the line's call data or, for this application's own outgoing calls, from
// the host's dialed number and name. An empty number or name from these sources leaves the field
// as it was, so a later event with less information erases nothing. It changes memory only and
// marks nothing for storing.
void CLogLine::UpdateCallLogInfo(CLogCall* pCall)
{
    if (!pCall || pCall->IsDeallocated())
        return;
    CLOGINFO& info = pCall->m_info;
    // Nothing here sets the field back, so a call once counted as this application's stays so,
    // even when the line's owner flag falls later.
    if (m_bLineOwnerKexora || (IsOwnLine() && m_inCall && m_inCall()))
        info.dwOtherApplication = 0;
    if (!pCall->UpdateCallInfo())
        return;
    const LINECALLINFO& call = pCall->GetCallInfo();
    const bool ours = info.dwOtherApplication == 0;

    if (info.dwDirection == kCallOutgoing) {
        if (ours) {
            const std::string number = m_host.GetDialedNumber();
            const std::string name = m_host.GetDialedName();
            if (!number.empty())
                Put(info.szNumber, number, 36);
            if (!name.empty())
                Put(info.szName, name, 137);
        } else {
            if (!call.strDisplayableAddress.empty())
                Put(info.szNumber, call.strDisplayableAddress, 36);
            if (!call.strCalledParty.empty())
                Put(info.szName, call.strCalledParty, 137);
        }
    } else if (!m_host.IsCallerIdEnabled()) {
        Put(info.szName, Text(m_host, IDS_CALLER_ID_OFF), 137);
    } else {
        // Where the caller's name comes from: with 1 only the host's name is used, with 2 the name
        // sent on the line replaces it if there is one, with 3 only the line's name counts. Any
        // other setting, and any call of another application, is treated as 3.
        int lookup = 3;
        if (ours)
            lookup = m_host.GetSettings().GetConfigLineInt(1, "CallerIdLookup", 3);
        if (lookup != 1 && lookup != 2)
            lookup = 3;
        const DWORD flags = call.dwCallerIDFlags;
        // The first flag that matches wins. Its text goes into the name, and the number field is
        // left alone.
        if (flags & LINECALLPARTYID_BLOCKED) {
            Put(info.szName, Text(m_host, IDS_CALLER_ID_BLOCKED), 137);
        } else if (flags & LINECALLPARTYID_OUTOFAREA) {
            Put(info.szName, Text(m_host, IDS_CALLER_ID_OUT_OF_AREA), 137);
        } else if (flags & LINECALLPARTYID_UNAVAIL) {
            Put(info.szName, Text(m_host, IDS_CALLER_ID_UNAVAILABLE), 137);
        } else if (flags & LINECALLPARTYID_UNKNOWN) {
            Put(info.szName, Text(m_host, IDS_CALLER_ID_OFF), 137);
        } else {
            if ((flags & LINECALLPARTYID_ADDRESS) && !call.strCallerID.empty()) {
                std::string number = call.strCallerID.substr(0, 36);
                const std::string translated = m_host.GetSettings().TranslateCallerIdNumber(number);
                if (!translated.empty())
                    number = translated.substr(0, 49);
                // The record's field holds 36 characters and its terminator.
                Put(info.szNumber, number, 36);
                if (lookup != 3 && !m_host.GetDialedName().empty())
                    Put(info.szName, m_host.GetDialedName(), 137);
            }
            if (lookup != 1 && (flags & LINECALLPARTYID_NAME) && !call.strCallerIDName.empty())
                Put(info.szName, call.strCallerIDName, 137);
        }
    }
    if (ours)
        Put(info.szApplication, m_host.GetSettings().GetProductName(), 49);
    else if (!call.strAppName.empty())
        Put(info.szApplication, call.strAppName, 49);
    info.dwLineIndex = GetLineIndex();
    Put(info.szLineName, GetLineName(), 49);
    info.dwAddressId = call.dwAddressID;
}

// A null activity stores the call's record alone.
void CLogLine::Store(CLOGINFO& info, CLOGACTIVITYINFO* activity)
{
    auto stored = m_log.Update(info, activity);
    // A call's record is stored at each of its changes: one line in the error log for a log
    // that keeps failing, another once it stored again and failed anew.
    if (stored) {
        m_bStoreFailureTold = FALSE;
    } else if (!m_bStoreFailureTold) {
        m_bStoreFailureTold = TRUE;
        m_host.ReportError(std::string("The call log could not store a call: ") +
                           CCallLog::toString(stored.error()) + ".");
    }
}

// Marks now and writes from the event loop, so several changes in a row cost one write. The
// activity mark is only ever added here: a call with true followed by one with false still stores
// both records.
void CLogLine::StoreLater(CLogCall& call, bool activity)
{
    call.m_bInfoUnstored = true;
    call.m_bActivityUnstored = call.m_bActivityUnstored || activity;
    if (std::exchange(m_bStoreQueued, true))
        return;
    QMetaObject::invokeMethod(
        &m_storeContext, [this] { StoreMarked(); }, Qt::QueuedConnection);
}

// The marks are cleared before the write, so calling this again without a new change writes
// nothing.
void CLogLine::StoreNow(CLogCall& call)
{
    if (!std::exchange(call.m_bInfoUnstored, false))
        return;
    const bool activity = std::exchange(call.m_bActivityUnstored, false);
    Store(call.m_info, activity ? &call.m_activity : nullptr);
}

// There is room for one activity per call. When a recording ends and a fax starts before the
// queued store has run, the recording's end time would be lost without the store here.
void CLogLine::ReplaceActivity(CLogCall& call, const CLOGACTIVITYINFO& activity)
{
    // The activity it had is stored first when its last change is not yet.
    if (call.m_bActivityUnstored)
        StoreNow(call);
    call.m_activity = activity;
}

void CLogLine::StoreMarked()
{
    // Reset before the walk, so that a change marked from here on queues a new event.
    m_bStoreQueued = false;
    POSITION position = GetHeadCallPosition(0);
    while (position) {
        if (auto* call = dynamic_cast<CLogCall*>(GetNextCall(position, 0)))
            StoreNow(*call);
    }
}

void CLogLine::OnLineCallInfo(CTapiCall* pCall)
{
    // A call of another class becomes null in the cast and is ignored; the base class hears of it
    // all the same.
    UpdateCallLogInfo(dynamic_cast<CLogCall*>(pCall));
    CTapiLine::OnLineCallInfo(pCall);
}

// Reached from the busy state and from a disconnection with the busy detail. A call that reports
// both just gets the same result again.
void CLogLine::OnBusy(CLogCall& call)
{
    call.m_info.dwResult = crBusy;
    if (CCallPanel* panel = m_panel ? m_panel() : nullptr)
        panel->EndSingleDigitDialling();
    StoreLater(call);
}

void CLogLine::OnLineCallState(CTapiCall* pCall, DWORD dwState, DWORD dwDetail)
{
    auto* call = dynamic_cast<CLogCall*>(pCall);
    // Every change from the offer on stores the record (a disconnection only with the idle state
    // that follows it).
    if (call) {
        CLOGINFO& info = call->m_info;
        // Runs at the dial or offer and again at the connection, so a connected call's duration
        // leaves out the ringing: offered at 100, connected at 110 and idle at 160 gives 50
        // seconds. A call that never connects is counted from its dial or offer.
        auto begin = [&info] {
            info.tStart = info.tEnd = Now();
            info.dwDuration = 0;
        };
        switch (dwState) {
        case LINECALLSTATE_DIALING:
            info.dwDirection = kCallOutgoing;
            info.dwResult = crNotConnected;
            begin();
            UpdateCallLogInfo(call);
            break;
        case LINECALLSTATE_OFFERING:
            info.dwDirection = kCallIncoming;
            info.dwResult = crNotAnswered;
            begin();
            UpdateCallLogInfo(call);
            // A call answered at its first ring is answered without waiting for the disk, and
            // its record then stored as connected.
            StoreLater(*call);
            break;
        case LINECALLSTATE_PROCEEDING:
            StoreLater(*call);
            break;
        case LINECALLSTATE_CONNECTED:
            begin();
            info.dwResult = info.dwDirection == kCallIncoming ? crAnswered : crCompleted;
            UpdateCallLogInfo(call);
            // An activity logged before the line had its call is taken over now. The exchange
            // empties m_pending, so the next call does not get it too.
            if (m_pending.dwActivity != 0) {
                info.dwActivities |= m_pending.dwActivity;
                ReplaceActivity(*call, std::exchange(m_pending, CLOGACTIVITYINFO{}));
                StoreLater(*call, true);
            } else {
                StoreLater(*call);
            }
            break;
        case LINECALLSTATE_BUSY:
            OnBusy(*call);
            break;
        case LINECALLSTATE_DISCONNECTED:
            if (dwDetail & LINEDISCONNECTMODE_BUSY)
                OnBusy(*call);
            break;
        case LINECALLSTATE_IDLE: {
            info.tEnd = Now();
            // If the clock is set back during a call the difference is negative, and as a DWORD it
            // would become a huge duration; an end 5 seconds before the start gives 0.
            info.dwDuration = static_cast<DWORD>(std::max<LONG>(0, info.tEnd - info.tStart));
            const bool ourOutgoing =
                info.dwOtherApplication == 0 && info.dwDirection == kCallOutgoing;
            if (ourOutgoing && info.szNumber[0] == '\0' &&
                (info.dwEntry != 0 || call->m_bInfoUnstored)) {
                // A dial that never had a number leaves nothing in the log.
                call->m_bInfoUnstored = call->m_bActivityUnstored = false;
                if (info.dwEntry != 0)
                    (void)m_log.Delete(info);
            } else {
                // Marked so that StoreNow writes the end time even when no other change is
                // waiting. The write has to come before the copies below: an activity that ends
                // later is accepted only if both copies have an entry number.
                call->m_bInfoUnstored = true;
                StoreNow(*call);
            }
            // An activity may end after its call: a caller's message is judged once the caller
            // has hung up.
            m_ended = info;
            m_endedActivity = call->m_activity;
            // Cleared so that the next call does not inherit this one's owner, dialed number or
            // waiting activity.
            m_bLineOwnerKexora = FALSE;
            m_host.SetDialedNumber("", "");
            m_pending = CLOGACTIVITYINFO{};
            break;
        }
        default:
            break;
        }
    }
    CTapiLine::OnLineCallState(pCall, dwState, dwDetail);
}

void CLogLine::LogCallActivityStart(CTapiCall* pCall, DWORD dwActivity)
{
    auto* call = dynamic_cast<CLogCall*>(pCall);
    if (!call) {
        const LONG now = Now();
        // Kept until a call connects or an activity end finds it; a later start without a call
        // replaces it.
        m_pending = CLOGACTIVITYINFO{dwActivity, now, now, 0, 0, 0};
        return;
    }
    if (call->IsDeallocated() || !IsOneActivity(dwActivity))
        return;
    call->m_info.dwActivities |= dwActivity;
    const LONG now = Now();
    ReplaceActivity(*call, CLOGACTIVITYINFO{dwActivity, now, now, 0, 0, 0});
    StoreLater(*call, true);
}

// Without a call, a waiting activity is dropped, since it never had a call to be logged on;
// otherwise the end may belong to the call that went idle last. With a call, it closes the
// activity the call holds now, and an end for a different activity is ignored.
void CLogLine::LogCallActivityEnd(CTapiCall* pCall, DWORD dwActivity, DWORD dwResult)
{
    auto* call = dynamic_cast<CLogCall*>(pCall);
    if (!call) {
        if (m_pending.dwActivity != 0) {
            m_pending = CLOGACTIVITYINFO{};
            return;
        }
        // The activity outlasted its call: it ends on the call's stored record.
        CLOGACTIVITYINFO& activity = m_endedActivity;
        if (activity.dwActivity != dwActivity || activity.dwEntry == 0 || m_ended.dwEntry == 0)
            return;
        m_ended.dwActivities |= dwActivity;
        activity.tEnd = Now();
        activity.dwDuration =
            static_cast<DWORD>(std::max<LONG>(0, activity.tEnd - activity.tStart));
        activity.dwResult = dwResult;
        Store(m_ended, &activity);
        // Emptied so that a second end of the same activity finds no match and stores nothing.
        m_endedActivity = CLOGACTIVITYINFO{};
        return;
    }
    if (call->IsDeallocated())
        return;
    // Moved to the call before the comparison below, so that the end of an activity started
    // without a call finds it.
    if (m_pending.dwActivity != 0)
        ReplaceActivity(*call, std::exchange(m_pending, CLOGACTIVITYINFO{}));
    CLOGACTIVITYINFO& activity = call->m_activity;
    // Known to the log once stored, or once its first store is marked.
    if (activity.dwActivity != dwActivity || (activity.dwEntry == 0 && !call->m_bActivityUnstored))
        return;
    call->m_info.dwActivities |= dwActivity;
    activity.tEnd = Now();
    activity.dwDuration = static_cast<DWORD>(std::max<LONG>(0, activity.tEnd - activity.tStart));
    activity.dwResult = dwResult;
    StoreLater(*call, true);
}
