// CStateSoft: the twelve actions a response runs. Each answers 0 or -1; the ones with a success
// and a failure prompt leave the prompt to play in m_wExtraPromptId.
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "calls/CCallWatch.h"
#include "calls/COwnerCodeGuard.h"
#include "calls/CStateSoft.h"
#include "calls/PromptIds.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/CallIds.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CMsgAddress.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/MailboxPassword.h"
#include "store/StoreFiles.h"

#include <QFile>

namespace {

// DoMessageCommand passes one of these to CheckTransport before it accepts a forward target; any
// answer but 0 refuses the target.
constexpr DWORD kTransportMailbox = 1;
constexpr DWORD kTransportPhone = 4;
// Marks an address whose name and number are both the digits the caller keyed. Addresses built
// from a mailbox entry carry kind 0 instead.
constexpr DWORD kKindDialledNumber = 0x2000000;
// OEM display modes while a message plays and while it is deleted, and after.
constexpr int kDisplayPlaying = 6;
constexpr int kDisplayDeleting = 8;
constexpr int kDisplayMessages = 3;
constexpr int kNotifyGreeting = 22;

const CResourceModule& Module(const CCallHandler& handler)
{
    return handler.GetHost().GetResources().Current();
}

// A message that is no CIncoming counts as read, so the unread filter passes over it.
bool IsUnread(const CMessage& message)
{
    const auto* incoming = dynamic_cast<const CIncoming*>(&message);
    return incoming && incoming->GetIncomingRecord().bUnread;
}

// The mailbox id an entry names: "*" the system mailbox, "#" none at all.
DWORD EntryMailboxId(const CSettings& settings, const std::string& entry)
{
    // A star anywhere in the entry decides before anything else is looked at: "12*" and "*#" both
    // name the system mailbox, not mailbox 12 or none.
    if (entry.find('*') != std::string::npos)
        return CMailboxDoc::GetDefaultMailboxId(settings);
    if (entry.find('#') != std::string::npos || entry.empty())
        return static_cast<DWORD>(-2);
    // stoul reads the leading digits, so "007" becomes 7 and leading zeros do no harm. It throws
    // when there are no digits or the number is out of range, and such an entry ends like "#".
    try {
        return static_cast<DWORD>(std::stoul(entry));
    } catch (const std::exception&) {
        return static_cast<DWORD>(-2);
    }
}

// "1 minute", "2 minutes".
std::string MinutesText(std::chrono::minutes minutes)
{
    // Exactly 1 takes the singular; 0 reads "0 minutes".
    return std::to_string(minutes.count()) + (minutes.count() == 1 ? " minute" : " minutes");
}

} // namespace

// --- Go to, fax -------------------------------------------------------------------------------

int CStateSoft::DoGoTo(const SOFT_GOTO& action)
{
    // SwitchStates takes a WORD, so only the low 16 bits of the target count. The action answers 0
    // whatever the switch leads to.
    m_pHandler->SwitchStates(static_cast<WORD>(action.nTarget));
    return 0;
}

// Only hands the call over to the fax state; what becomes of the pages is decided by a later
// DoResult with fax set.
int CStateSoft::DoReceiveFax()
{
    m_pHandler->SwitchStates(CH_STATE_RECEIVE_FAX);
    return 0;
}

// --- Messages ---------------------------------------------------------------------------------

void CStateSoft::SetCurrentMessage(CMessage* message)
{
    // The old mark is lifted before the new one is set. When the same message is passed again it
    // therefore ends up marked; the other order would leave it unmarked. The old pointer is
    // written through here, so it must still be valid at the call.
    if (m_pCurrentMessage)
        m_pCurrentMessage->m_bPhoneLock = FALSE;
    m_pCurrentMessage = message;
    if (m_pCurrentMessage)
        m_pCurrentMessage->m_bPhoneLock = TRUE;
}

// Runs one command and then chooses the prompt from its result. The returns ahead of the switch,
// for a call that went elsewhere or a missing folder, leave m_wExtraPromptId as it was, so they
// ask for no prompt.
int CStateSoft::DoMessageCommand(const SOFT_MESSAGE_COMMAND& action)
{
    // A delete is left out because DeleteMessage stops the playback itself, under its own watch.
    // For the other commands the stop can let the call move on, and then the message pointers must
    // not be touched any more.
    if (action.wCommand != MSGCMD_DELETE) {
        CCallWatch watch(*m_pHandler);
        m_pHandler->StopAudioOutput(TRUE);
        if (!watch.GoesOn())
            return kFailure;
    }
    // SelectMailbox clears the folder when it changes the mailbox; until a folder is set again
    // every message command fails here.
    if (!m_pFolder)
        return kFailure;
    WORD forced = 0; // a prompt the command itself chose
    int result = kFailure;
    switch (action.wCommand) {
    // Forgets the position altogether. A MSGCMD_MOVE_NEXT after this fails for want of a current
    // message, so the playback has to start again with MSGCMD_MOVE_FIRST.
    case MSGCMD_MOVE_NULL:
        SetCurrentMessage(nullptr);
        m_pPreviousMessage = nullptr;
        result = 0;
        break;
    case MSGCMD_MOVE_FIRST:
    case MSGCMD_MOVE_NEXT:
        result = MoveMessage(action.wCommand, action.wFilter);
        break;
    case MSGCMD_DELETE:
        result = DeleteMessage(action.wFilter);
        break;
    case MSGCMD_FORWARD:
        // Forwarding takes two steps: one response picks the kind of target here, a later one with
        // MSGFWD_NOW sends the message. In between the caller can key the mailbox or telephone
        // number.
        if (action.wFilter == MSGFWD_MAILBOX_TARGET || action.wFilter == MSGFWD_PHONE_TARGET) {
            const bool mailbox = action.wFilter == MSGFWD_MAILBOX_TARGET;
            // CheckTransport answers 0 when the message can go that way. Having no current message
            // is answered with the same prompt as a missing transport, and an earlier
            // m_wForwardType stays as it was.
            if (!m_pCurrentMessage || m_pCurrentMessage->CheckTransport(
                                          mailbox ? kTransportMailbox : kTransportPhone) != 0) {
                forced = mailbox ? kPromptNoMailboxTransport : kPromptNoPhoneTransport;
            } else {
                m_wForwardType = mailbox ? CMsgAddress::kTypeMailbox : CMsgAddress::kTypeVoice;
                result = 0;
            }
        } else {
            // A filter other than the two targets and MSGFWD_NOW does nothing and counts as
            // success.
            result = action.wFilter == MSGFWD_NOW ? ForwardMessage(action.wFilter) : 0;
        }
        break;
    // An unknown command keeps the initial kFailure and so gets the failure prompt.
    default:
        break;
    }
    // A forced prompt wins over both prompts of the response; otherwise the result picks one of
    // them.
    m_wExtraPromptId = forced        ? forced
                       : result == 0 ? action.wSuccessPrompt
                                     : action.wFailurePrompt;
    return result;
}

// Walks the folder in list order to the first message that belongs to the active mailbox, is not
// being deleted and fits the filter. When none is left it returns kFailure with no current
// message, since the old one was released before the search.
int CStateSoft::MoveMessage(WORD command, WORD filter)
{
    const DWORD mailboxId = m_pHandler->GetActiveMailbox()
                                ? m_pHandler->GetActiveMailbox()->GetMailboxId()
                                : CCallHandler::kNoMailbox;
    const auto& children = m_pFolder->GetChildList();
    auto from = children.begin();
    if (command == MSGCMD_MOVE_NEXT) {
        if (!m_pCurrentMessage)
            return kFailure;
        // The place is looked up by pointer on each call, as the list may have changed since the
        // last one. With children A, B, C and B current, the search starts at C; if B is no longer
        // listed it starts at the end and finds nothing.
        auto at = std::find_if(children.begin(), children.end(), [this](const auto& child) {
            return child.get() == m_pCurrentMessage;
        });
        from = at == children.end() ? children.end() : std::next(at);
        // Remembered for DeleteMessage, which steps back to this message and goes on from there.
        // It no longer carries the in-use mark once the next line has run.
        m_pPreviousMessage = m_pCurrentMessage;
        SetCurrentMessage(nullptr);
        m_bFirstMessage = FALSE;
    } else {
        // Starting over drops the previous message too, and sets the flag that DoPrompt hands to
        // QueueMessageStamp with the message.
        SetCurrentMessage(nullptr);
        m_pPreviousMessage = nullptr;
        m_bFirstMessage = TRUE;
    }
    for (auto it = from; it != children.end(); ++it) {
        // Folder children that are not messages give a null pointer here and are skipped.
        auto* message = dynamic_cast<CMessage*>(it->get());
        if (!message || message->m_Header.dwMailboxId != mailboxId || message->m_bDeleting)
            continue;
        // Both sides are yes or no, and they must agree. With MSGFILTER_UNREAD only unread
        // messages pass; with any other filter value only read ones do, so no filter finds both
        // kinds.
        if (IsUnread(*message) != (filter == MSGFILTER_UNREAD))
            continue;
        SetCurrentMessage(message);
        return 0;
    }
    return kFailure;
}

// Deletes the current message and moves the playback to the one after it, using the previous
// message as a foothold because the deleted one can no longer serve as a starting point.
int CStateSoft::DeleteMessage(WORD filter)
{
    if (!m_pCurrentMessage)
        return kFailure;
    // The stop of the message playing now must not advance the playback: the menu is busy, so
    // the stopped notice runs no response.
    CCallWatch watch(*m_pHandler);
    m_pHandler->StopAudioOutput(TRUE);
    if (!watch.GoesOn())
        return kFailure;
    CCallServers* servers = m_pHandler->GetServers();
    // Asked before the delete, while the message can still be read; the display steps after the
    // delete rely on this answer.
    const bool listed =
        servers && servers->HasOemServer() && servers->IsListedMessage(*m_pCurrentMessage);
    if (listed) {
        servers->SetDisplayMode(kDisplayDeleting);
        servers->DisplayIRInformation();
    }
    CMessage* deleting = m_pCurrentMessage;
    // The previous message is taken only while it is still in the folder.
    const auto& children = m_pFolder->GetChildList();
    // The previous message has no in-use mark, so nothing here keeps it from having been removed.
    // The loop compares addresses only and never reads through the old pointer.
    CMessage* previous = nullptr;
    for (const auto& child : children)
        if (child.get() == m_pPreviousMessage)
            previous = m_pPreviousMessage;
    m_pCurrentMessage = nullptr; // RequestDelete lifts the mark itself
    const BOOL deleted = deleting->RequestDelete();
    if (!deleted)
        m_pCurrentMessage = deleting; // still marked: RequestDelete set it again
    // The display leaves its deleting mode whether or not the delete went through, which is why
    // this block stands before the failure return.
    if (listed) {
        if (CCallPanel* panel = m_pHandler->GetPanel())
            if (CMailboxDoc* shown = CMailboxDoc::GetOpenMailbox(m_pHandler->GetStoreContext(),
                                                                 panel->GetShownMailboxId()))
                servers->UpdateMessageCounts(*shown);
        servers->SetDisplayMode(servers->GetPreviousDisplayMode());
        servers->DisplayIRInformation();
    }
    if (!deleted)
        return kFailure;
    m_pPreviousMessage = nullptr;
    // Takes the foothold for the move below. With A, B, C and B deleted after A, A becomes
    // current, MSGCMD_MOVE_NEXT then starts at C and keeps A as the previous message, so deleting
    // C works the same way. Without a previous message the search starts at the top of the folder.
    SetCurrentMessage(previous);
    // The playback moves on to the message that follows; finding none is no failure of the
    // delete.
    (void)MoveMessage(m_pCurrentMessage ? MSGCMD_MOVE_NEXT : MSGCMD_MOVE_FIRST, filter);
    return 0;
}

// Sends the current message to the target kind chosen in DoMessageCommand, with the digits taken
// from the matching entry. The parameter is unused; m_wForwardType alone decides.
int CStateSoft::ForwardMessage(WORD)
{
    CMailboxDoc* mailbox = m_pHandler->GetActiveMailbox();
    if (!m_pCurrentMessage || !mailbox)
        return kFailure;
    std::string* entry =
        m_wForwardType == CMsgAddress::kTypeMailbox ? &m_strMailboxEntry : &m_strNumberEntry;
    // Nothing has been changed yet, so the chosen kind stays and the command can run again once an
    // entry has been keyed.
    if (entry->empty())
        return kFailure;
    CMsgAddress address;
    if (m_wForwardType == CMsgAddress::kTypeMailbox) {
        const DWORD target = EntryMailboxId(m_pHandler->GetHost().GetSettings(), m_strMailboxEntry);
        const CMailboxIndexEntry* found =
            m_pHandler->GetStoreContext().Host().GetMailboxIndex().FindEntry(target);
        // The mailbox address travels in the number entry because the assignment of m_strAddress
        // further down reads it for both kinds. A telephone number keyed earlier is overwritten.
        m_strNumberEntry = FormatMailboxAddress(m_pHandler->GetStoreContext(), target);
        if (!found)
            return kFailure;
        address.m_strName = found->m_strName;
        address.m_dwKind = 0;
    } else if (m_wForwardType == CMsgAddress::kTypeVoice) {
        // The copy goes to the number keyed, and is reported and logged under it: the active
        // mailbox's name would name the sender as the recipient.
        address.m_strName = m_strNumberEntry;
        address.m_dwKind = kKindDialledNumber;
    } else {
        // No target kind was chosen, or it is the fax kind, which serves ForwardSetting and not a
        // single message.
        return kFailure;
    }
    address.m_strAddress = m_strNumberEntry;
    address.m_dwType = m_wForwardType;
    const BOOL forwarded = m_pCurrentMessage->AutoForward(address);
    // The number and the kind are used up even when the forward failed, so a new attempt must
    // choose its target again. The mailbox entry is kept.
    m_strNumberEntry.clear();
    m_wForwardType = 0;
    return forwarded ? 0 : kFailure;
}

// --- Prompts ----------------------------------------------------------------------------------

int CStateSoft::PlayQueue(UINT errorId, const std::string& errorArgument)
{
    CCallPanel* panel = m_pHandler->GetPanel();
    CCallWatch watch(*m_pHandler);
    // An empty queue counts as a failed playback, just like an output that did not start. An
    // errorId of 0 keeps the failure silent, as PROMPT_RECORDING uses it.
    if (m_pHandler->GetAudioQueue().empty() || m_pHandler->OutputAudioQueue(FALSE) != 0) {
        if (!watch.GoesOn())
            return kFailure;
        // Cleared only while the call is still with the menu. Left in place, the files that failed
        // would be played ahead of the next prompt; after a switch the queue is no longer the
        // menu's to clear.
        m_pHandler->ClearAudioQueue();
        // A caller who hung up (the review menu after a message, say) hears nothing more; that is
        // how the call ends, not a prompt that failed.
        if (panel && errorId && m_pHandler->IsCallerOnLine()) {
            auto text = Module(*m_pHandler).FormatString(errorId, {FormatArg(errorArgument)});
            // When the text cannot be loaded or formatted, the bare argument is reported, so the
            // failure still shows.
            panel->ReportError(text ? text.value() : errorArgument);
        }
        return kFailure;
    }
    return 0;
}

int CStateSoft::DoPrompt(const SOFT_PROMPT& action)
{
    CCallHandler& handler = *m_pHandler;
    CCallPanel* panel = handler.GetPanel();
    CCallServers* servers = handler.GetServers();
    // Every playback first stops the one before and waits for it.
    CCallWatch watch(handler);
    WORD kind = action.wKind;
    const int operation = handler.GetOperationMode();
    // Operation mode 2 has one greeting of its own, so both other greeting kinds turn into it.
    // Outside that mode a single mailbox uses the call greeting: a mailbox greeting becomes TAM in
    // mode 2, the call greeting with one mailbox, and stays itself with several.
    if (kind == PROMPT_CALL_GREETING && operation == 2)
        kind = PROMPT_TAM_GREETING;
    if (kind == PROMPT_MAILBOX_GREETING)
        kind = operation == 2              ? WORD(PROMPT_TAM_GREETING)
               : handler.IsSingleMailbox() ? WORD(PROMPT_CALL_GREETING)
                                           : kind;
    // Without manual advance the flag is off and the playback stops here; with it, the message
    // that is current now is played. The flags are read at this moment, not when the record began.
    if (kind == PROMPT_NEXT_OR_STOP)
        kind = (ConditionFlags() & SF_MANUAL_ADVANCE) ? PROMPT_CURRENT_MESSAGE : PROMPT_STOP;

    // Tested after the kinds were replaced above, so the status text and the notice follow what
    // will really play.
    const bool greeting = kind == PROMPT_CALL_GREETING || kind == PROMPT_MAILBOX_GREETING ||
                          kind == PROMPT_TAM_GREETING;
    if (greeting) {
        if (panel)
            panel->SetStatusTextId(IDS_STATUS_GREETING);
        if (servers && servers->HasOemServer() && servers->IsPhoneProxy())
            servers->NotifyToPM(kNotifyGreeting);
    } else if ((kind == PROMPT_NUMBER || kind == PROMPT_NUMBER_WAIT) && panel) {
        panel->SetStatusTextId(IDS_STATUS_PROMPT);
    }

    switch (kind) {
    case PROMPT_CALL_GREETING: {
        const std::string file = handler.GetGreetingFilename();
        if (!storefiles::FileExists(file)) {
            if (panel)
                panel->ReportError(
                    Module(*m_pHandler).LoadString(IDS_ERR_GREETING_MISSING).value_or(file));
            return kFailure;
        }
        handler.QueueAudioFile(file);
        if (handler.OutputAudioQueue(FALSE) != 0) {
            if (watch.GoesOn() && panel && handler.IsCallerOnLine())
                panel->ReportError(
                    Module(*m_pHandler).LoadString(IDS_ERR_GREETING_FAILED).value_or(file));
            return kFailure;
        }
        return 0;
    }
    // With no recording nothing is queued, and unless something was queued before, PlayQueue fails
    // on the empty queue without an error report.
    case PROMPT_RECORDING:
        if (!handler.GetAudioFilename().empty())
            handler.QueueAudioFile(handler.GetAudioFilename());
        return PlayQueue(0, {});
    case PROMPT_CURRENT_MESSAGE: {
        if (!m_pCurrentMessage)
            return kFailure;
        const bool listed =
            servers && servers->HasOemServer() && servers->IsListedMessage(*m_pCurrentMessage);
        if (listed) {
            servers->SetDisplayMode(kDisplayPlaying);
            servers->DisplayIRInformation();
        }
        handler.QueueMessageStamp(*m_pCurrentMessage, m_bFirstMessage);
        (void)handler.OutputAudioQueue(FALSE);
        // If the call went elsewhere while the output was starting, the message stays unread and
        // the display is left alone.
        if (!watch.GoesOn())
            return kFailure;
        // From here on IsUnread answers no for this message, so a later search with the unread
        // filter passes over it.
        if (auto* incoming = dynamic_cast<CIncoming*>(m_pCurrentMessage))
            incoming->SetRead(TRUE);
        // The counts are refreshed after the read mark was set, so that they already include this
        // message.
        if (listed) {
            if (panel)
                if (CMailboxDoc* shown = CMailboxDoc::GetOpenMailbox(m_pHandler->GetStoreContext(),
                                                                     panel->GetShownMailboxId()))
                    servers->UpdateMessageCounts(*shown);
            servers->SetDisplayMode(kDisplayMessages);
            servers->DisplayIRInformation();
        }
        return 0;
    }
    case PROMPT_NUMBER:
        handler.QueuePrompt(action.wNumber);
        return PlayQueue(IDS_ERR_PROMPT_FAILED,
                         storefiles::FileNamePart(
                             handler.GetHost().GetSettings().GetPromptFilename(action.wNumber)));
    // Unlike PROMPT_NUMBER the result of the output is ignored: only a call that went elsewhere
    // makes this fail, and a prompt that does not play is not reported.
    case PROMPT_NUMBER_WAIT:
        handler.QueuePrompt(action.wNumber);
        (void)handler.OutputAudioQueue(TRUE);
        return watch.GoesOn() ? 0 : kFailure;
    // Reached only with several mailboxes and outside operation mode 2; the replacements above
    // turn the other cases into a different greeting.
    case PROMPT_MAILBOX_GREETING: {
        CMailboxDoc* mailbox = handler.GetActiveMailbox();
        if (!mailbox)
            return kFailure;
        handler.QueueAudioFile(mailbox->GetRecordPtr()->strGreetingFilename);
        if (handler.OutputAudioQueue(FALSE) != 0) {
            if (watch.GoesOn() && panel && handler.IsCallerOnLine()) {
                const WORD digits =
                    m_pHandler->GetStoreContext().Host().GetMailboxData().GetMailboxNumberLength();
                // The text's own format says how many digits the mailbox number shows.
                std::string text = mailbox->GetRecordPtr()->strUserName;
                // Formatted in two passes: the first puts the digit count into the text, which
                // gives the format for the mailbox number in the second. If either pass fails, the
                // user name alone is reported.
                if (auto format = Module(*m_pHandler)
                                      .FormatString(IDS_ERR_MAILBOX_GREETING, {FormatArg(digits)}))
                    if (auto full = CStringFormatter::Format(format.value(),
                                                             {FormatArg(mailbox->GetMailboxId())}))
                        text = full.value();
                panel->ReportError(text);
            }
            return kFailure;
        }
        return 0;
    }
    case PROMPT_TAM_GREETING: {
        const std::string file = handler.GetGreetingFilename();
        handler.QueueAudioFile(file);
        return PlayQueue(IDS_ERR_TAM_GREETING, storefiles::FileNamePart(file));
    }
    case PROMPT_STOP:
        handler.StopAudioOutput(FALSE);
        return 0;
    default:
        return 0;
    }
}

// --- Recording and what the call recorded or received ------------------------------------------

int CStateSoft::DoRecord(const SOFT_RECORD& action)
{
    CCallHandler& handler = *m_pHandler;
    WORD kind = action.wKind;
    const int operation = handler.GetOperationMode();
    // The same replacements as in DoPrompt, so that the greeting recorded is the one the matching
    // prompt plays back.
    if (kind == RECORD_LINE_GREETING && operation == 2)
        kind = RECORD_TAM_GREETING;
    if (kind == RECORD_MAILBOX_GREETING)
        kind = operation == 2              ? WORD(RECORD_TAM_GREETING)
               : handler.IsSingleMailbox() ? WORD(RECORD_LINE_GREETING)
                                           : kind;

    std::optional<std::string> file;
    switch (kind) {
    case RECORD_MESSAGE:
        if (CCallPanel* panel = handler.GetPanel())
            panel->SetStatusTextId(IDS_STATUS_RECORDING);
        handler.GetHost().StartCallLogActivity(CCallHost::kActivityMessage);
        // A message recording returns from here directly and never sets m_wGreetingKind, so
        // FinishGreetingRecording takes no notice of it.
        if (handler.CreateAudioFilename() != 0)
            return kFailure;
        return handler.InputAudioFile(handler.GetAudioFilename(), TRUE) == 0 ? 0 : kFailure;
    case RECORD_LINE_GREETING:
    case RECORD_TAM_GREETING:
        file = storefiles::MakeUniqueFile(handler.GetHost().GetSettings().GetDefaultDirectory(),
                                          "WAV");
        break;
    case RECORD_MAILBOX_GREETING:
        if (CMailboxDoc* mailbox = handler.GetActiveMailbox())
            file = mailbox->GetUniqueFilename("WAV");
        break;
    default:
        return 0;
    }
    // Covers both a missing active mailbox and a file that could not be made.
    if (!file)
        return kFailure;
    // The greeting in use changes only once the new one holds sound
    // (FinishGreetingRecording); a recording that does not start leaves no file.
    if (handler.InputAudioFile(*file, TRUE) != 0)
        return kFailure;
    // A kind other than 0 is what tells FinishGreetingRecording that a greeting is pending, so it
    // is set only after the recording has started.
    m_wGreetingKind = kind;
    m_strGreetingFile = *file;
    return 0;
}

void CStateSoft::FinishGreetingRecording()
{
    // Can be called at any time: it does nothing while no greeting is pending or the recording
    // still runs.
    if (m_wGreetingKind == 0 || !m_pHandler || m_pHandler->IsRecording())
        return;
    const WORD kind = m_wGreetingKind;
    const std::string file = m_strGreetingFile;
    // Both fields are copied and cleared before the work starts, so a second call finds nothing
    // pending and cannot store or remove the file again.
    m_wGreetingKind = 0;
    m_strGreetingFile.clear();
    if (m_pHandler->GetAudioFilename() == file)
        m_pHandler->ForgetAudioFilename(); // a greeting is no part of a message
    // A recording without sound is removed and the greeting used until now stays in force.
    if (!CCallHandler::HoldsSound(file)) {
        QFile::remove(QString::fromStdString(file));
        return;
    }
    switch (kind) {
    // This greeting is stored per line, under the line the call came in on; the TAM greeting below
    // is one setting for all lines.
    case RECORD_LINE_GREETING:
        (void)m_pHandler->GetHost().GetSettings().SetConfigLineString(m_pHandler->GetIncomingLine(),
                                                                      "Greeting", file);
        break;
    case RECORD_TAM_GREETING:
        (void)m_pHandler->GetHost().GetSettings().SetConfigString("TAMGreeting", file);
        break;
    case RECORD_MAILBOX_GREETING:
        if (CMailboxDoc* mailbox = m_pHandler->GetActiveMailbox()) {
            // The whole record is copied, changed in one field and written back, so the mailbox's
            // other settings survive.
            MAILBOX_RECORD record;
            mailbox->GetRecord(record);
            record.strGreetingFilename = file;
            mailbox->SetRecord(record);
            if (auto saved = mailbox->SaveModified(); !saved)
                m_pHandler->GetHost().ReportError(
                    "The new greeting of mailbox " + std::to_string(mailbox->GetMailboxId()) +
                    " could not be saved: " + saved.error().toString());
        }
        break;
    default:
        break;
    }
}

int CStateSoft::DoResult(const SOFT_RESULT& action, bool fax)
{
    CCallHandler& handler = *m_pHandler;
    int result = 0;
    switch (action.wOperation) {
    case RESULT_DISCARD:
        if (!fax) {
            handler.DeleteAudioFile();
        } else {
            handler.DeleteFaxFile();
        }
        break;
    case RESULT_KEEP:
    case RESULT_KEEP_AND_SAVE: {
        const BOOL save = action.wOperation == RESULT_KEEP_AND_SAVE;
        const BOOL kept =
            fax ? handler.SaveFaxMsgComponent(save) : handler.SaveAudioMsgComponent(save);
        result = kept ? 0 : kFailure;
        break;
    }
    // An unknown operation leaves the result at 0 and plays the success prompt.
    default:
        break;
    }
    m_wExtraPromptId = result == 0 ? action.wSuccessPrompt : action.wFailurePrompt;
    return result;
}

// --- The mailbox ------------------------------------------------------------------------------

int CStateSoft::DoMailbox(const SOFT_MAILBOX& action)
{
    int result = kFailure;
    WORD forced = 0; // a prompt the command itself chose
    CMailboxDoc* mailbox = m_pHandler->GetActiveMailbox();
    switch (action.dwCommand) {
    case MBXCMD_SELECT:
        result = SelectMailbox(action.dwSubCommand);
        break;
    case MBXCMD_FORWARD_SETTING:
        // ForwardSetting and CodeSettings use the active mailbox without testing it, so the test
        // has to happen here.
        result = mailbox ? ForwardSetting(action.dwSubCommand) : kFailure;
        break;
    case MBXCMD_REWRITE:
        if (mailbox) {
            MAILBOX_RECORD record;
            mailbox->GetRecord(record);
            mailbox->SetRecord(record);
            result = 0;
        }
        break;
    case MBXCMD_CODE_SETTINGS:
        result = mailbox ? CodeSettings(action.dwSubCommand, forced) : kFailure;
        break;
    case MBXCMD_TOGGLE_SPEECH:
        if (mailbox) {
            mailbox->SetTextToSpeech(!mailbox->GetTextToSpeech());
            mailbox->Changed();
            result = 0;
        }
        break;
    default:
        break;
    }
    m_wExtraPromptId = forced        ? forced
                       : result == 0 ? action.wSuccessPrompt
                                     : action.wFailurePrompt;
    return result;
}

int CStateSoft::SelectMailbox(DWORD sub)
{
    DWORD id = 0;
    switch (sub) {
    case MBXSEL_DEFAULT:
        id = CMailboxDoc::GetDefaultMailboxId(m_pHandler->GetHost().GetSettings());
        break;
    case MBXSEL_ENTRY:
        id = EntryMailboxId(m_pHandler->GetHost().GetSettings(), m_strMailboxEntry);
        break;
    case MBXSEL_NONE:
        id = CCallHandler::kNoMailbox;
        break;
    default:
        return 0;
    }
    // The messages the menu points at belong to the mailbox that goes.
    const CMailboxDoc* active = m_pHandler->GetActiveMailbox();
    // Choosing the active mailbox again keeps the place in its messages. For another one the mark
    // is lifted before SetActiveMailbox runs, while the message pointer can still be followed.
    if (!active || active->GetMailboxId() != id) {
        SetCurrentMessage(nullptr);
        m_pPreviousMessage = nullptr;
        m_pFolder = nullptr;
    }
    // An id no mailbox has selects nothing; the mailbox active until now stays.
    if (id != CCallHandler::kNoMailbox &&
        !m_pHandler->GetStoreContext().Host().GetMailboxIndex().FindEntry(id))
        return kFailure;
    return m_pHandler->SetActiveMailbox(id) ? 0 : kFailure;
}

// Auto-forwarding is set in steps: MBXFWD_MAILBOX or MBXFWD_PHONE picks the kind, the caller keys
// the target, MBXFWD_COMMIT stores both. All changes go into a copy of the record, so a failing
// step leaves the mailbox as it was.
int CStateSoft::ForwardSetting(DWORD sub)
{
    CMailboxDoc& mailbox = *m_pHandler->GetActiveMailbox();
    MAILBOX_RECORD record;
    mailbox.GetRecord(record);
    switch (sub) {
    case MBXFWD_MAILBOX:
        m_wForwardType = CMsgAddress::kTypeMailbox;
        break;
    case MBXFWD_PHONE:
        // The fax transport carries fax pages only: new faxes go to the number, voice messages
        // stay in the mailbox (their sound is no part of a fax).
        m_wForwardType = CMsgAddress::kTypeFax;
        return 0;
    // Only the switch is cleared; the forward address stays in the record.
    case MBXFWD_OFF:
        record.bAutoForward = FALSE;
        break;
    case MBXFWD_COMMIT: {
        if (m_wForwardType == CMsgAddress::kTypeFax) {
            // The kind stays chosen, so a later commit succeeds once a number has been keyed.
            if (m_strNumberEntry.empty())
                return kFailure;
            record.bAutoForward = TRUE;
            record.addrForward.SetPersonRecord(m_pHandler->GetStoreContext(), nullptr);
            record.addrForward.m_strName = m_strNumberEntry;
            record.addrForward.m_strAddress = m_strNumberEntry;
            record.addrForward.m_dwKind = kKindDialledNumber;
            record.addrForward.m_dwType = CMsgAddress::kTypeFax;
            record.bDeleteAfterForward = FALSE;
            m_strNumberEntry.clear();
            m_wForwardType = 0;
            break;
        }
        if (m_wForwardType != CMsgAddress::kTypeMailbox)
            return kFailure;
        const DWORD target = EntryMailboxId(m_pHandler->GetHost().GetSettings(), m_strMailboxEntry);
        const CMailboxIndexEntry* found =
            m_pHandler->GetStoreContext().Host().GetMailboxIndex().FindEntry(target);
        // The target must exist and must be another mailbox: one forwarding to itself would only
        // send its messages back to where they came from.
        if (!found || target == mailbox.GetMailboxId())
            return kFailure;
        record.bAutoForward = TRUE;
        record.addrForward.SetPersonRecord(m_pHandler->GetStoreContext(), nullptr);
        record.addrForward.m_strName = found->m_strName;
        record.addrForward.m_strAddress =
            FormatMailboxAddress(m_pHandler->GetStoreContext(), target);
        record.addrForward.m_dwKind = 0;
        record.addrForward.m_dwType = CMsgAddress::kTypeMailbox;
        record.bDeleteAfterForward = FALSE;
        m_wForwardType = 0;
        break;
    }
    default:
        return 0;
    }
    mailbox.SetRecord(record);
    return 0;
}

// Works on a copy of the record that is written back only at the end, so every failure before that
// leaves code and switches unchanged.
int CStateSoft::CodeSettings(DWORD sub, WORD& forced)
{
    CMailboxDoc& mailbox = *m_pHandler->GetActiveMailbox();
    MAILBOX_RECORD record;
    mailbox.GetRecord(record);
    switch (sub) {
    case MBXCODE_TOGGLE_LOCAL:
    case MBXCODE_TOGGLE_REMOTE: {
        // Without a code there is nothing to switch on, so neither flag changes and the caller
        // hears that the code is empty. The command still counts as done.
        if (record.strPassword.empty()) {
            m_pHandler->QueuePrompt(kPromptRemoteCodeEmpty);
        } else {
            // Refers to a field of the local copy, so the flip below reaches the mailbox only
            // through SetRecord.
            BOOL& flag =
                sub == MBXCODE_TOGGLE_LOCAL ? record.bPasswordLocal : record.bPasswordPhone;
            flag = !flag;
            m_pHandler->QueuePrompt(flag ? kPromptSwitchOn : kPromptSwitchOff);
        }
        CCallWatch watch(*m_pHandler);
        (void)m_pHandler->OutputAudioQueue(FALSE);
        if (!watch.GoesOn())
            return kFailure; // the mailbox stays as it was
        break;
    }
    case MBXCODE_STORE_NEW:
        // An empty code would leave the mailbox without telephone access: refused like a
        // mismatch.
        if (m_strNewCodeEntry.empty() || m_strNewCodeEntry != m_strNewCodeAgain)
            return kFailure;
        // The forced prompt replaces the response's failure prompt in DoMailbox, so the caller
        // learns that the code was too short rather than mismatched.
        if (!IsPasswordLongEnough(m_strNewCodeEntry)) {
            forced = kPromptCodeTooShort;
            return kFailure;
        }
        record.strPassword = MakePasswordHash(m_strNewCodeEntry);
        // An empty hash means that no code is set, so a hash that could not be made must not be
        // stored.
        if (record.strPassword.empty())
            return kFailure;
        break;
    default:
        return 0;
    }
    mailbox.SetRecord(record);
    return 0;
}

// Compares the keyed code with the active mailbox's hash, chooses the prompt, and counts a wrong
// code twice: per mailbox across calls in m_codeGuard, and per call in m_nWrongCodes. Either count
// can end the call.
int CStateSoft::DoCodeCheck(const SOFT_CODE_CHECK& action)
{
    const CMailboxDoc* mailbox = m_pHandler->GetActiveMailbox();
    const std::string stored = mailbox ? mailbox->GetRecordPtr()->strPassword : std::string();
    const CTime now = m_pHandler->GetClock().Now();
    // While locked no code is compared, so that none can be guessed: every code, the right one
    // too, hears that access is locked for now, and the call ends.
    if (mailbox && m_codeGuard.IsLocked(mailbox->GetMailboxId(), now)) {
        m_strCodeEntry.clear();
        m_wExtraPromptId = kPromptCodeLocked;
        m_bGoodbyeAfterResponse = TRUE;
        return kFailure;
    }
    // The hash is checked, never a code in the clear; no code set lets nobody in.
    const bool match = !stored.empty() && ComparePassword(stored, m_strCodeEntry);
    // The keyed digits are dropped right after the comparison, whatever it gave, so the next
    // attempt starts with an empty entry.
    m_strCodeEntry.clear();
    m_wExtraPromptId = match ? action.wSuccessPrompt : action.wFailurePrompt;
    if (match) {
        // A match implies a stored hash, and that implies a mailbox, so the pointer needs no test
        // here.
        m_codeGuard.NoteRightCode(mailbox->GetMailboxId());
        return 0;
    }
    if (mailbox) {
        const DWORD id = mailbox->GetMailboxId();
        const COwnerCodeGuard::Outcome outcome = m_codeGuard.NoteWrongCode(id, now);
        // When the count could not be stored, the call ends at once, without waiting for the third
        // wrong code.
        if (!outcome.stored) {
            m_pHandler->GetHost().ReportError(
                "The lock of telephone access to mailbox " + std::to_string(id) +
                " could not be stored (is the configuration disk full?); telephone access to it "
                "is refused for " +
                MinutesText(outcome.lock) + ".");
            m_bGoodbyeAfterResponse = TRUE;
        } else if (outcome.lock.count() > 0) {
            m_pHandler->GetHost().ReportError(
                "Telephone access to mailbox " + std::to_string(id) + " is locked for " +
                MinutesText(outcome.lock) + " after " + std::to_string(m_codeGuard.WrongCodes(id)) +
                " wrong codes in a row.");
            m_bGoodbyeAfterResponse = TRUE;
        }
    }
    // Counts every wrong code of the call, whichever mailbox it was for, and also those keyed with
    // no mailbox active. Starting from 0, the first two only get the failure prompt; the third
    // makes the count 3 and ends the call after the response. A right code in between does not
    // lower it.
    if (++m_nWrongCodes >= kMaxWrongCodes)
        m_bGoodbyeAfterResponse = TRUE;
    return kFailure;
}
