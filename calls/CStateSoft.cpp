// CStateSoft: the engine: the state operations, the execution of a response and the capture of
// digit strings.
#include "calls/CStateSoft.h"

#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallWatch.h"
#include "calls/PromptIds.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

#include <string>

namespace {

// Counts the menu's own work: while it runs, the streams it stops report no event of the call.
class BusyScope
{
public:
    // A count, not a flag, so that scopes can nest: when an inner one takes 2 back to 1,
    // OnStreamStopped still ignores stopped streams until the outermost has gone.
    explicit BusyScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~BusyScope() { --m_depth; }
    // A copy would count down a second time for one count up.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& m_depth;
};

// Every required flag must be set and no excluded one. With flags 5, required 1 and excluded 4,
// the action is held back, since 4 is set; with both masks 0 it passes under any flags.
bool Passes(const SOFT_ACTION& action, WORD flags)
{
    return (flags & action.wRequired) == action.wRequired && (flags & action.wExcluded) == 0;
}

} // namespace

CStateSoft::CStateSoft(CSettings& settings) : CStateSoft(settings, CSoftStateTables::Standard()) {}

CStateSoft::CStateSoft(CSettings& settings, const SoftTables& tables)
    : m_tables(tables), m_codeGuard(settings)
{
}

void CStateSoft::Reset()
{
    // The message the menu held is given back to the mailbox window's deletions.
    SetCurrentMessage(nullptr);
    m_bCapturing = FALSE;
    m_pCaptureTarget = nullptr;
    m_nCurrentId = kSoftNoTarget;
    m_pHandler = nullptr;
    m_pFolder = nullptr;
    m_pPreviousMessage = nullptr;
    // After a reset the next Begin starts at the first menu.
    m_nNextId = CH_MENU_FIRST;
    m_nWrongCodes = 0;
    m_bGoodbyeAfterResponse = FALSE;
}

const SOFT_STATE_RECORD* CStateSoft::FindRecord(std::int32_t id) const
{
    return CSoftStateTables::Find(m_tables, id);
}

// Works out the flags from the present state on each call and stores nothing, so an action that
// changes the mailbox or the message also changes which later actions of the same response may
// run.
WORD CStateSoft::ConditionFlags() const
{
    WORD flags = 0;
    if (!m_pHandler)
        return flags;
    if (m_pHandler->IsSingleMailbox())
        flags |= SF_SINGLE_MAILBOX;
    if (const CMailboxDoc* mailbox = m_pHandler->GetActiveMailbox()) {
        const MAILBOX_RECORD& record = *mailbox->GetRecordPtr();
        // A code demanded by phone counts only when a code exists; with an empty one neither flag
        // is set.
        if (!record.strPassword.empty()) {
            flags |= SF_CODE_SET;
            if (record.bPasswordPhone)
                flags |= SF_CODE_REQUIRED;
        }
        // The mailbox's closing prompt lists the keys for the message just played: playback
        // then waits for one.
        if (mailbox->GetClosingPrompt())
            flags |= SF_MANUAL_ADVANCE;
    }
    if (m_pCurrentMessage)
        flags |= SF_CURRENT_MESSAGE;
    if (m_pHandler->HasPendingMessage())
        flags |= SF_PENDING_MESSAGE;
    if (m_pHandler->IsPulseAssumed())
        flags |= SF_PULSE_ASSUMED;
    return flags;
}

int CStateSoft::Begin(CCallHandler& handler)
{
    BusyScope busy(m_nBusy);
    m_pHandler = &handler;
    m_nCurrentId = m_nNextId;
    // The chosen record is used up by this Begin; one that follows without a new choice starts at
    // the first menu.
    m_nNextId = CH_MENU_FIRST;
    if (!FindRecord(m_nCurrentId)) {
        // The tables are checked, so only a bad id from outside comes here; the caller is
        // not left on a line that answers nothing.
        handler.GetHost().ReportError("The voice menu has no record " +
                                      std::to_string(m_nCurrentId) + "; the call was ended.");
        handler.SwitchStates(CH_STATE_GOODBYE);
        return kFailure;
    }
    return Run(SoftEvent::Begin);
}

int CStateSoft::End(CCallHandler& handler)
{
    BusyScope busy(m_nBusy);
    // The record's own End response runs first, while the state is still whole; its result is
    // returned after the base class and the greeting are finished.
    const int result = Run(SoftEvent::End);
    CCallState::End(handler);
    FinishGreetingRecording();
    return result;
}

int CStateSoft::OnCNG(CCallHandler&)
{
    BusyScope busy(m_nBusy);
    return Run(SoftEvent::CNG);
}

int CStateSoft::OnSilence(CCallHandler& handler)
{
    BusyScope busy(m_nBusy);
    if (m_wGreetingKind != 0) {
        // The recorder ends a greeting at the owner's silence; the greeting is kept before the
        // silence counts.
        CCallWatch watch(handler);
        // Stopping the recorder may let the call move on, and then neither the greeting nor the
        // Silence response is handled here.
        handler.StopAudioInput(TRUE);
        if (!watch.GoesOn())
            return kSuccess;
        FinishGreetingRecording();
    }
    return Run(SoftEvent::Silence);
}

int CStateSoft::OnStreamStopped(CCallHandler&, QRVStream*, WPARAM)
{
    // A stream the menu stopped itself, to play something else or to leave the record.
    if (m_nBusy > 0)
        return kSuccess;
    BusyScope busy(m_nBusy);
    FinishGreetingRecording();
    return Run(SoftEvent::StreamStopped);
}

// Gives kNoneRan both for an unknown record and for a response in which no action passed; callers
// use it to tell an unused key from a handled one.
int CStateSoft::Run(SoftEvent event)
{
    const SOFT_STATE_RECORD* record = FindRecord(m_nCurrentId);
    if (!record)
        return kNoneRan;
    return ExecuteSoftResponse(record->Response(event));
}

// Offers the key to the current record first and only then to a running capture. Keys arrive as 1
// to 9 for themselves, 10 for 0, 11 for star and 12 for pound.
int CStateSoft::OnDTMF(CCallHandler& handler, int digit)
{
    if (!m_pHandler)
        return kFailure;
    BusyScope busy(m_nBusy);
    CCallWatch watch(handler);
    // Taken before the response runs, so that a key whose response starts a capture does not
    // become its first digit.
    const BOOL wasCapturing = m_bCapturing;
    int result = kNoneRan;
    switch (digit) {
    case 1:
        result = Run(SoftEvent::Digit1);
        break;
    case 2:
        result = Run(SoftEvent::Digit2);
        break;
    case 3:
        result = Run(SoftEvent::Digit3);
        break;
    case 4:
        result = Run(SoftEvent::Digit4);
        break;
    case 10:
        result = Run(SoftEvent::Digit0);
        break;
    case 11:
        result = Run(SoftEvent::Star);
        break;
    case 12:
        result = Run(SoftEvent::Pound);
        break;
    default:
        break; // 5 to 9 only feed a capture
    }
    if (!watch.GoesOn())
        return result;

    if (result == kFailure || !wasCapturing || !m_bCapturing || !m_pHandler) {
        const SOFT_STATE_RECORD* record = FindRecord(m_nCurrentId);
        // Only a key for which no action ran is refused; a NoOperation action counts as run and so
        // keeps a key silent.
        if (result == kNoneRan && record && record->wInvalidKeyMode == SOFT_KEYS_REPROMPT) {
            // The record begins again once the caller has heard the key refused, unless the
            // call went elsewhere meanwhile.
            if (!PlayPromptNow(kPromptInvalidKey))
                return result;
            handler.SwitchStates(static_cast<WORD>(m_nCurrentId));
            handler.PerformStateTransition();
        }
        return result;
    }

    // The digit belongs to the capture.
    if (digit == 12 && (m_wCaptureMode & kCaptureEndsWithPound)) {
        // Turned off before the response runs, because DoCapture refuses to start a capture of
        // another kind while one is on.
        m_bCapturing = FALSE;
        return Run(SoftEvent::DtmfString);
    }
    // The preset covers key 10, which no branch below names.
    char key = '0';
    if (digit >= 1 && digit <= 9)
        key = static_cast<char>('0' + digit);
    else if (digit == 11)
        key = (m_wCaptureMode & kCaptureStarIsPause) ? ',' : '*';
    else if (digit == 12)
        key = '#';
    m_pCaptureTarget->push_back(key);
    if (m_wCaptureMode == CAPTURE_MAILBOX) {
        std::string& entry = *m_pCaptureTarget;
        if (entry.find('*') != std::string::npos) {
            entry = "0"; // * chooses the system mailbox
            m_bCapturing = FALSE;
            return Run(SoftEvent::DtmfString);
        }
        if (entry.find('#') != std::string::npos)
            return Run(SoftEvent::Pound);
        // A mailbox entry ends by itself at full length: with a length of 3, the keys 1, 2 and 3
        // give "123" and the third runs the DtmfString response without a pound.
        if (entry.size() ==
            m_pHandler->GetStoreContext().Host().GetMailboxData().GetMailboxNumberLength()) {
            m_bCapturing = FALSE;
            return Run(SoftEvent::DtmfString);
        }
    }
    return kSuccess;
}

// Runs the actions in priority order, 1 to 9, at most one per level: the first slot with that
// priority whose conditions pass. An action with priority 0 is thus left out. If a capture has
// priority 1 and a prompt 2, a capture that fails without being ignored keeps the prompt from
// playing, and its own error response decides what follows.
int CStateSoft::ExecuteSoftResponse(const SOFT_RESPONSE& response)
{
    if (!m_pHandler)
        return 0;
    CCallHandler& handler = *m_pHandler;
    // An action or a prompt that waits may find the call gone elsewhere: the response ends.
    CCallWatch watch(handler);
    int ran = 0;
    int last = 0;
    BYTE lastError = ERR_NONE;
    for (BYTE level = 1; level <= 9; ++level) {
        // A switch already asked for, or a failure that was not ignored, ends the response here.
        if (handler.IsTransitionPending() || last != 0)
            break;
        for (std::size_t i = 0; i < kSoftSlotCount; ++i) {
            const auto slot = static_cast<SoftSlot>(i);
            const SOFT_ACTION& action = response.Slot(slot);
            // The flags are read anew for each candidate, so the effect of the level before is
            // seen.
            if (action.byPriority != level || !Passes(action, ConditionFlags()))
                continue;
            last = RunAction(response, slot);
            ++ran;
            lastError = action.byErrorResponse;
            if (!watch.GoesOn())
                return 0;
            if (slot == SoftSlot::Mailbox) {
                CMailboxDoc* mailbox = handler.GetActiveMailbox();
                // The folder follows the mailbox choice at once, and a failed choice leaves no
                // folder from the mailbox before.
                m_pFolder = last == 0 && mailbox ? mailbox->GetFolder(CFolder::kInbox) : nullptr;
            }
            // An ignored failure is cleared so that the next levels still run.
            if (last == kFailure && lastError == ERR_IGNORE)
                last = 0;
            if (m_wExtraPromptId != 0) {
                const WORD prompt = m_wExtraPromptId;
                // Cleared before it plays, so that the request is met once, even when the prompt
                // ends the response.
                m_wExtraPromptId = 0;
                if (!PlayPromptNow(prompt))
                    return 0;
            }
            break;
        }
    }

    if (m_bGoodbyeAfterResponse) {
        // The last wrong code the call may key: the caller hears the failure, then goodbye.
        m_bGoodbyeAfterResponse = FALSE;
        // Comes ahead of the error responses, so a failed code check cannot start the record
        // again.
        handler.SwitchStates(CH_STATE_GOODBYE);
    } else if (last == kFailure) {
        switch (lastError) {
        case ERR_BEGIN_AGAIN:
            handler.SwitchStates(static_cast<WORD>(m_nCurrentId));
            break;
        case ERR_FORCE_SWITCH:
            handler.SwitchStates(static_cast<WORD>(response.goTo.nTarget));
            break;
        case ERR_HANGUP:
            handler.SwitchStates(CH_STATE_HANGUP);
            break;
        case ERR_ERROR_SWITCH:
            handler.SwitchStates(static_cast<WORD>(response.errorGoTo.nTarget));
            break;
        default:
            break; // the response just ends
        }
    }
    handler.PerformStateTransition();
    // Tells only whether an action ran: a response whose action failed still gives 0, its failure
    // having been dealt with above.
    return ran ? 0 : kNoneRan;
}

int CStateSoft::RunAction(const SOFT_RESPONSE& r, SoftSlot slot)
{
    switch (slot) {
    case SoftSlot::GoTo:
        return DoGoTo(r.goTo);
    case SoftSlot::ErrorGoTo:
        return DoGoTo(r.errorGoTo);
    case SoftSlot::MessageCommand:
        return DoMessageCommand(r.messageCommand);
    case SoftSlot::Prompt:
        return DoPrompt(r.prompt);
    case SoftSlot::ReceiveFax:
        return DoReceiveFax();
    case SoftSlot::Record:
        return DoRecord(r.record);
    case SoftSlot::DigitCapture:
        return DoCapture(r.capture);
    case SoftSlot::RecordedSound:
        return DoResult(r.recordedSound, false);
    case SoftSlot::ReceivedFax:
        return DoResult(r.receivedFax, true);
    case SoftSlot::NoOperation:
        return 0;
    case SoftSlot::Mailbox:
        return DoMailbox(r.mailbox);
    case SoftSlot::CodeCheck:
        return DoCodeCheck(r.codeCheck);
    }
    return kFailure;
}

// Cuts off what is playing and waits while the prompt plays. False means the call went elsewhere,
// and the caller must return without touching the record. Needs m_pHandler to be set.
bool CStateSoft::PlayPromptNow(WORD prompt)
{
    CCallHandler& handler = *m_pHandler;
    CCallWatch watch(handler);
    handler.StopAudioOutput(TRUE);
    if (!watch.GoesOn())
        return false;
    handler.QueuePrompt(prompt);
    (void)handler.OutputAudioQueue(TRUE);
    return watch.GoesOn();
}

// Each capture mode has its own string, so a new code and its repetition can be held side by side;
// null for CAPTURE_OFF and unknown modes.
std::string* CStateSoft::CaptureTarget(WORD mode)
{
    switch (mode) {
    case CAPTURE_MAILBOX:
        return &m_strMailboxEntry;
    case CAPTURE_CODE:
        return &m_strCodeEntry;
    case CAPTURE_NEW_CODE:
        return &m_strNewCodeEntry;
    case CAPTURE_NEW_CODE_AGAIN:
        return &m_strNewCodeAgain;
    case CAPTURE_NUMBER:
        return &m_strNumberEntry;
    default:
        return nullptr;
    }
}

int CStateSoft::DoCapture(const SOFT_CAPTURE& action)
{
    // Only the target pointer is dropped; the digits keyed so far stay in their string.
    if (action.wMode == CAPTURE_OFF) {
        m_bCapturing = FALSE;
        m_pCaptureTarget = nullptr;
        return 0;
    }
    // Asking again for the capture that is running succeeds and keeps its digits, so "12" stays
    // "12" when a record starts the same capture again.
    if (m_bCapturing)
        return action.wMode == m_wCaptureMode ? 0 : kFailure;
    std::string* target = CaptureTarget(action.wMode);
    if (!target)
        return kFailure;
    // A new capture starts empty, whatever was keyed in this mode before.
    target->clear();
    m_pCaptureTarget = target;
    m_wCaptureMode = action.wMode;
    m_bCapturing = TRUE;
    return 0;
}
