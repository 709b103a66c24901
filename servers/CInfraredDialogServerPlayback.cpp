// The answering machine worked from the device: playing messages one by one or in a run,
// pausing, skipping, deleting, the counts and the totals display.
#include "app/CAppLineCaps.h"
#include "app/CAppMailboxes.h"
#include "platform/kxhelp/CSettings.h"
#include "servers/CInfraredDialogServer.h"
#include "servers/COemServerHost.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"

#include <QFileInfo>
#include <vector>

namespace {

// Answering-machine codes of "HALDEN_TAM_MSG".
enum TamCode
{
    kTamPlay = 0,
    kTamPrevious = 1,
    kTamNext = 2,
    kTamStop = 3,
    kTamDelete = 4,
    kTamDeleteAll = 5,
    kTamOff = 6,
    kTamRecord = 10,
    kTamDisplayMode1 = 11,
    kTamDisplayMode3 = 13,
    kTamPause = 14,
};
// Arguments of kTamPlay.
enum PlayArgument
{
    kPlaySelected = 0,
    kPlayPause = 1,
    kPlayAll = 2,
};

// Prompt played between two messages of a run, if its file exists.
constexpr int kBetweenMessagesPrompt = 375;
constexpr WORD kIncomingCall = 1;

// The own, playable messages of the Inbox and then the Conversation folder.
std::vector<CMessage*> ownPlayableMessages(const CMailboxDoc& mailbox)
{
    // The pointers are borrowed from the folders' child lists, so the result must not outlive the
    // open mailbox.
    std::vector<CMessage*> messages;
    for (DWORD folderType : {DWORD(CFolder::kInbox), DWORD(CFolder::kConversation)}) {
        const CFolder* folder = mailbox.GetFolder(folderType);
        if (!folder)
            continue;
        for (const auto& child : folder->GetChildList()) {
            auto* message = dynamic_cast<CMessage*>(child.get());
            if (message && CInfraredDialogServer::IsOwnMessage(*message) &&
                CInfraredDialogServer::IsPlayable(*message))
                messages.push_back(message);
        }
    }
    return messages;
}

} // namespace

// --- Helpers ----------------------------------------------------------------------------------

BOOL CInfraredDialogServer::IsLocked(const CMailboxDoc& mailbox)
{
    // Both are needed: a password that isn't switched on, or a switch without a password, leaves
    // the mailbox open to the device.
    MAILBOX_RECORD record;
    mailbox.GetRecord(record);
    return record.bPasswordLocal && !record.strPassword.empty();
}

// A null mailbox answers FALSE, so after a TRUE the callers may dereference the pointer without a
// further test.
BOOL CInfraredDialogServer::IsSystemMailbox(const CMailboxDoc* pMailbox)
{
    return pMailbox && pMailbox->GetMailboxId() == 0;
}

BOOL CInfraredDialogServer::IsPlayable(const CMessage& message)
{
    // The first component alone decides; a sound or fax further down doesn't make a message
    // playable.
    const CMsgComponent* first = message.GetFirstComponent();
    return first && (first->GetType() == CAudio::kType || first->GetType() == CFax::kType);
}

BOOL CInfraredDialogServer::IsOwnMessage(const CMessage& message)
{
    // Messages in mailbox 0 that carry another mailbox's id are references, which are neither
    // counted nor deleted here.
    return message.GetHeader()->dwMailboxId == 0;
}

// A sound gives its own wave file; a fax is heard as its spoken summary, which may be several
// files joined by '|'. The fax path rewrites m_strPromptQueue.
std::string CInfraredDialogServer::PlayableFile(const CMessage& message)
{
    const CMsgComponent* first = message.GetFirstComponent();
    if (const auto* sound = dynamic_cast<const CAudio*>(first))
        return sound->m_strWaveFilename;
    return GetFaxAudioFilename(message);
}

// The flags are cleared before the host is stopped, so that a report of the stop finds no run to
// go on with in StepAfterPlayback. Code that wants the run to continue, such as DeleteCurrMsg,
// calls m_host.Stop itself instead.
void CInfraredDialogServer::StopAll()
{
    m_bPlayingAll = FALSE;
    m_bPlayingOne = FALSE;
    m_bPlayingPrompt = FALSE;
    m_host.Stop();
}

// Opens mailbox 0, selects it in the index and shows it in the panel. On success it stays open,
// because the panel now shows it; on a lock the opening is undone and the panel keeps its mailbox.
BOOL CInfraredDialogServer::SwitchToSystemMailbox()
{
    CMailboxDoc* system = m_app.mailboxes.OpenMailbox(0, FALSE);
    if (!system)
        return FALSE;
    // A device carries no password: a mailbox that asks for one is never shown from here.
    if (IsLocked(*system)) {
        m_app.mailboxes.CloseMailbox(0);
        return FALSE;
    }
    if (CMailboxIndex* index = m_app.mailboxes.GetMailboxIndex())
        index->SelectEntry(0);
    m_host.ShowMailbox(system, 0);
    m_nPlayedCount = -1;
    return TRUE;
}

void CInfraredDialogServer::Recount()
{
    if (m_host.IsPanelHiddenOrMinimised())
        m_host.CountRows();
}

// Brings the rows and the totals up to date and tells whether there is anything to work with. When
// there isn't, the played position is put back to 0 too.
BOOL CInfraredDialogServer::CountMessages(CMailboxDoc* pMailbox)
{
    Recount();
    GetTotalVoiceMessage(pMailbox);
    if (m_iTotalMessages != 0)
        return TRUE;
    m_nPlayedCount = 0;
    return FALSE;
}

CMessage* CInfraredDialogServer::SelectedPlayableMessage() const
{
    const int selected = m_host.GetSelectedRow();
    // The selection may be negative for none, or lie past the end of a list that has since become
    // shorter.
    if (selected < 0 || selected >= m_host.GetRowCount())
        return nullptr;
    CMessage* message = m_host.GetRowMessage(selected);
    return message && IsPlayable(*message) ? message : nullptr;
}

// The status to return to once playback or deletion is over: idle without a call, otherwise one
// that depends on the call's direction.
int CInfraredDialogServer::HangingUpStatus() const
{
    if (!m_host.IsCallInProgress())
        return IR_STATUS_IDLE;
    return m_host.GetCallDirection() == kIncomingCall ? IR_STATUS_CID : IR_STATUS_OFFHOOK;
}

// --- Answering-machine keys -------------------------------------------------------------------

LRESULT CInfraredDialogServer::OnHaldenTamMsg(WPARAM wParam, LPARAM lParam)
{
    if (!IsServing() || !m_host.IsAdvancedSkin())
        return 0;
    // Set before the key is carried out, because StepAfterPlayback goes on with a run only while
    // this flag is set.
    m_bFromDevice = TRUE;
    switch (wParam) {
    case kTamPlay:
        if (lParam == kPlaySelected) {
            if (IsPlaying()) {
                StopAll();
                // A second press while playing restarts: the key is posted again instead of being
                // handled at once, so that this handler returns first and the next pass finds the
                // flags cleared.
                PostToSelf(TamMessage(), kTamPlay, kPlaySelected);
            } else {
                PlayCurrMessage();
            }
        } else if (lParam == kPlayPause) {
            if (IsPlaying()) {
                m_bPaused = !m_bPaused;
                // The display is redrawn just for the playback statuses, so a pause doesn't
                // overwrite another status such as a deletion.
                if (m_nIrStatus == IR_STATUS_PLAY || m_nIrStatus == IR_STATUS_NEXT ||
                    m_nIrStatus == IR_STATUS_PREV)
                    DisplayIRInformation();
            }
            // Called even when no playback flag is set here, since the panel may be playing
            // something of its own.
            m_host.PausePlayback();
        } else if (lParam == kPlayAll) {
            if (IsPlaying()) {
                StopAll();
                PostToSelf(TamMessage(), kTamPlay, kPlayAll);
            } else {
                // The flag must be set before MoveToNext, which marks and counts the message just
                // for a run and would otherwise post a play key of its own. FALSE makes it start
                // at the first row; if nothing is found, PlayAllMessages clears the flag again.
                m_bPlayingAll = TRUE;
                m_strNextFile = MoveToNext(FALSE);
                PlayAllMessages();
            }
        }
        break;
    case kTamPrevious:
        MoveToPrevious();
        break;
    case kTamNext:
        SkipToNextMessage();
        break;
    case kTamStop:
        StopAll();
        break;
    case kTamDelete:
        DeleteCurrMsg();
        break;
    case kTamDeleteAll:
        return OnHaldenTamDeleteAllMsg(wParam, lParam);
    case kTamOff:
        return OnHaldenTamOffMsg(wParam, lParam);
    case kTamRecord:
        ToggleConversationRecording();
        break;
    case kTamDisplayMode1:
    case kTamDisplayMode1 + 1:
    case kTamDisplayMode3:
        // Codes 11, 12 and 13 become display modes 1, 2 and 3.
        m_nDisplayMode = static_cast<int>(wParam) - kTamDisplayMode1 + 1;
        break;
    case kTamPause:
        m_host.PausePlayback();
        break;
    default:
        // 7 to 9 and 15 and above: no key of this device.
        break;
    }
    return 0;
}

// --- Playback ---------------------------------------------------------------------------------

LRESULT CInfraredDialogServer::OnStopAudioPlay(WPARAM, LPARAM)
{
    if (!IsServing())
        return 0;
    StepAfterPlayback();
    return 0;
}

// Runs at the end of each playback and picks the next step from the three flags. A run alternates
// between message and prompt: the end of a message starts the prompt, and the end of the prompt
// starts the next message.
void CInfraredDialogServer::StepAfterPlayback()
{
    m_bPaused = FALSE;
    m_bStatusHeld = FALSE;
    m_nDisplayCountdown = 5;
    NotifyToPM(8);
    if (!IsPlaying()) {
        OnNothingPlaying();
        return;
    }
    SetIRStatus(HangingUpStatus());
    // Moves on by one playable row; an empty file name means there is none left, which ends the
    // run.
    const auto playNext = [this] {
        m_strNextFile = MoveToNext(TRUE);
        if (!m_strNextFile.empty()) {
            PlayAllMessages();
        } else {
            m_bPlayingAll = FALSE;
            OnRunEnded(TRUE);
        }
    };
    if (!m_bFromDevice) {
        // The user has since used the panel's own controls.
        m_bPlayingAll = FALSE;
        m_bPlayingOne = FALSE;
        m_bPlayingPrompt = FALSE;
        OnRunEnded(FALSE);
    } else if (m_bPlayingOne) {
        // Cleared first, so that OnSinglePlayEnded no longer sees this message as playing.
        m_bPlayingOne = FALSE;
        OnSinglePlayEnded();
    } else if (m_bPlayingPrompt && m_bPlayingAll) {
        // Reached when the prompt has ended, but also after DeleteCurrMsg, which sets the prompt
        // flag itself so that the run goes straight on to the next message.
        m_bPlayingPrompt = FALSE;
        playNext();
    } else if (m_bPlayingAll) {
        // A message has ended: the prompt between two messages, when it exists.
        const std::string prompt = m_app.settings.GetPromptFilename(kBetweenMessagesPrompt);
        // Without the prompt's file there would be no end of playback to wait for, so the next
        // message starts at once.
        if (QFileInfo::exists(QString::fromStdString(prompt))) {
            m_bPlayingPrompt = TRUE;
            m_host.PlayMessage(prompt, FALSE);
        } else {
            playNext();
        }
    } else {
        // Only the prompt flag was left: nothing more to play.
        m_bPlayingPrompt = FALSE;
    }
}

// Selects the next playable row of the system mailbox and returns its file, or an empty string
// when there is none. With bContinue it goes on from the selected row, otherwise it starts at the
// first. During a run the caller plays the file; outside one, a play key is posted to do so.
std::string CInfraredDialogServer::MoveToNext(BOOL bContinue)
{
    if (!m_host.GetCurrentMailbox())
        return {};
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    // Remembered because a mailbox that was just switched to has a selection unrelated to the run.
    const bool bSwitched = !IsSystemMailbox(m_host.GetCurrentMailbox());
    if (bSwitched && !SwitchToSystemMailbox()) {
        m_bPlayingAll = FALSE;
        return {};
    }
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!CountMessages(mailbox) || IsLocked(*mailbox)) {
        m_bPlayingAll = FALSE;
        return {};
    }
    const int rows = m_host.GetRowCount();
    int row = m_host.GetSelectedRow() + 1;
    // After a deletion the following message has moved up into the selected row, so adding 1 would
    // skip it. The flag holds for one step.
    if (m_bStayOnRow) {
        row = m_host.GetSelectedRow();
        m_bStayOnRow = FALSE;
    }
    // In the mailbox just shown, whatever its list selects, the first message is the next.
    if (!bContinue || rows < row || bSwitched) {
        row = 0;
        m_nPlayedCount = 0;
    }
    // With 5 rows and the last one selected, row is 5: not past the restart test above, so the run
    // ends here instead of beginning again. An empty row ends it too.
    if (row < 0 || row >= rows || !m_host.GetRowMessage(row)) {
        m_bPlayingAll = FALSE;
        return {};
    }
    CMessage* found = nullptr;
    for (; row < rows; ++row) {
        CMessage* message = m_host.GetRowMessage(row);
        // A row without a message or component ends the search, while a message that merely can't
        // be played is passed over.
        if (!message || !message->GetFirstComponent())
            break;
        if (IsPlayable(*message)) {
            found = message;
            break;
        }
    }
    if (!found)
        return {};
    std::string file = PlayableFile(*found);
    // Outside a run this is left to StartPlayingOne, which marks the message when it really
    // starts.
    if (m_bPlayingAll) {
        if (auto* incoming = dynamic_cast<CIncoming*>(found))
            incoming->SetRead(TRUE);
        (void)mailbox->SaveModified();
        ++m_nPlayedCount;
    }
    // Selected after the message was marked read: the panel refills its list then, which
    // selects the first row, and the run goes on from the row selected.
    m_host.SelectRow(row);
    if (!m_bPlayingAll) {
        // The row has just been selected, so playing the selected message plays the one found
        // here.
        PostToSelf(TamMessage(), kTamPlay, bContinue ? kPlaySelected : kPlayAll);
    }
    return file;
}

// StopAll has cleared the run flag by the time MoveToNext looks at it, so the message found is
// played by itself through the posted key: skipping during a run ends the run.
void CInfraredDialogServer::SkipToNextMessage()
{
    StopAll();
    m_strNextFile = MoveToNext(TRUE);
}

// Searches upwards from the selected row, selects the first playable message it meets and posts a
// play key for it. Like skipping forward, it ends a run. The first row has nothing before it, so
// there the key just stops playback.
std::string CInfraredDialogServer::MoveToPrevious()
{
    StopAll();
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    if (!m_host.GetCurrentMailbox())
        return {};
    if (!IsSystemMailbox(m_host.GetCurrentMailbox()) && !SwitchToSystemMailbox())
        return {};
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!CountMessages(mailbox))
        return {};
    if (IsLocked(*mailbox)) {
        m_bPlayingAll = FALSE;
        return {};
    }
    int row = m_host.GetSelectedRow();
    if (row <= 0 || row >= m_host.GetRowCount())
        return {};
    // PlayCurrMessage works the position out again when the posted key arrives.
    m_nPlayedCount = 0;
    // With row 2 selected and an unplayable message in row 1, row 0 is chosen.
    for (--row; row >= 0; --row) {
        CMessage* message = m_host.GetRowMessage(row);
        if (!message || !message->GetFirstComponent())
            return {};
        if (IsPlayable(*message)) {
            m_host.SelectRow(row);
            PostToSelf(TamMessage(), kTamPlay, kPlaySelected);
            return PlayableFile(*message);
        }
    }
    return {};
}

// Plays the selected message and nothing after it. It doesn't stop what is playing, so the caller
// must do that first, and it doesn't switch mailboxes: outside the system mailbox it does nothing.
void CInfraredDialogServer::PlayCurrMessage()
{
    if (IsPlaying())
        return;
    if (!m_host.IsAdvancedSkin()) {
        m_bPlayingOne = FALSE;
        return;
    }
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!IsSystemMailbox(mailbox))
        return;
    if (!CountMessages(mailbox))
        return;
    if (IsLocked(*mailbox)) {
        m_bPlayingOne = FALSE;
        return;
    }
    CMessage* message = SelectedPlayableMessage();
    if (!message)
        return;
    // Kept because marking the message read refills the list and loses the selection, which is put
    // back before playing.
    const int selected = m_host.GetSelectedRow();
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    m_nPlayedCount = 0;
    // The message's position among the playable ones: with a sound, a text and a fax in rows 0 to
    // 2 and the fax selected, the count is 2.
    for (int row = 0; row <= selected; ++row) {
        if (CMessage* shown = m_host.GetRowMessage(row); shown && IsPlayable(*shown))
            ++m_nPlayedCount;
    }
    const std::string file = PlayableFile(*message);
    StartPlayingOne(*mailbox, *message);
    m_host.SelectRow(selected); // the refilled list selects its first row
    m_host.PlayMessage(file, TRUE);
}

// The message is marked read before the totals are taken, so that it no longer counts as new on
// the display. The status is set first for the same reason: DisplayIRInformation comes after
// everything it may show.
void CInfraredDialogServer::StartPlayingOne(CMailboxDoc& mailbox, CMessage& message)
{
    m_bPlayingOne = TRUE;
    SetIRStatus(IR_STATUS_PLAY);
    if (auto* incoming = dynamic_cast<CIncoming*>(&message))
        incoming->SetRead(TRUE);
    GetTotalVoiceMessage(&mailbox);
    DisplayIRInformation();
    (void)mailbox.SaveModified();
}

void CInfraredDialogServer::PlayAllMessages()
{
    // Nothing found to play (or a mailbox that asks for its password) ends the run.
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!m_host.IsAdvancedSkin() || !mailbox || IsLocked(*mailbox) || m_strNextFile.empty()) {
        m_bPlayingAll = FALSE;
        return;
    }
    StartPlayingAll(mailbox);
}

// Unlike StartPlayingOne it marks nothing, as MoveToNext has already done so for the file in
// m_strNextFile.
void CInfraredDialogServer::StartPlayingAll(CMailboxDoc* pMailbox)
{
    m_bPlayingAll = TRUE;
    SetIRStatus(IR_STATUS_PLAY);
    GetTotalVoiceMessage(pMailbox);
    DisplayIRInformation();
    m_host.PlayMessage(m_strNextFile, TRUE);
}

// --- Deleting ---------------------------------------------------------------------------------

void CInfraredDialogServer::DeleteCurrMsg()
{
    if (!IsServing())
        return;
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    // A mailbox that asks for its password loses nothing from the device.
    if (IsSystemMailbox(mailbox) && IsLocked(*mailbox))
        return;
    // A mark left by an earlier deletion must not hold back the next step; it is set again below
    // if this deletion succeeds.
    m_bStayOnRow = FALSE;
    m_host.Stop();
    if (m_bPlayingAll)
        m_bPlayingPrompt = TRUE; // the run goes on with the next message when the stop arrives
    // In another mailbox the key just stops playback; nothing is deleted there.
    if (!IsSystemMailbox(mailbox))
        return;
    if (!CountMessages(mailbox))
        return;
    CMessage* message = SelectedPlayableMessage();
    if (!message)
        return;
    SetIRStatus(IR_STATUS_DELETE);
    DisplayIRInformation();
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    // Taken before the deletion, after which the list and its selection may have changed.
    const int row = m_host.GetSelectedRow();
    message->Delete();
    OnMessageDeleted(row);
    GetTotalVoiceMessage(mailbox);
    SetIRStatus(GetPrevIRStatus());
    DisplayEmptyString();
    Recount();
    if (m_bPlayingAll && !m_bPlayingOne)
        m_bStayOnRow = TRUE; // the row now holds the following message
}

// Deletes the system mailbox's own playable messages. It checks the state itself, although
// OnHaldenTamMsg has done so for its key, because it is a message handler in its own right.
LRESULT CInfraredDialogServer::OnHaldenTamDeleteAllMsg(WPARAM, LPARAM)
{
    if (!IsServing() || !m_host.IsAdvancedSkin())
        return 0;
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (IsSystemMailbox(mailbox) && IsLocked(*mailbox))
        return 0;
    m_bFromDevice = TRUE;
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    // Ends the run before the stop, so that no further message is started while the messages are
    // being deleted.
    m_bPlayingAll = FALSE;
    m_host.Stop();
    if (!IsSystemMailbox(mailbox))
        return 0;
    GetTotalVoiceMessage(mailbox);
    if (m_iTotalMessages == 0)
        return 0;
    // Zeroed ahead of the deletion so that the display shows empty totals with the delete status;
    // the real figures are counted again afterwards.
    m_iTotalMessages = 0;
    m_iNewMessages = 0;
    SetIRStatus(IR_STATUS_DELETE);
    DisplayIRInformation();
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    // References to other mailboxes' messages and the messages without sound or fax stay.
    for (CMessage* message : ownPlayableMessages(*mailbox))
        message->Delete();
    OnAllMessagesDeleted();
    GetTotalVoiceMessage(mailbox);
    SetIRStatus(HangingUpStatus());
    DisplayIRInformation();
    return 0;
}

// --- Recording, counts and the totals display -------------------------------------------------

void CInfraredDialogServer::ToggleConversationRecording()
{
    if (!IsServing() || m_host.IsFaxOrPageRunning())
        return;
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!mailbox || !mailbox->GetFolder(CFolder::kConversation))
        return;
    // Needs a line that can record conversations and a call in progress; otherwise the key has no
    // effect.
    if (m_app.caps.CanRecordConversation(TRUE) && m_host.IsCallInProgress())
        m_host.ToggleRecord();
}

// Counts the own playable messages of mailbox 0, whichever mailbox is passed in, and reports
// whether any is new. Without the advanced skin, without a mailbox or when mailbox 0 can't be
// opened, it returns early and the earlier totals stand.
void CInfraredDialogServer::GetTotalVoiceMessage(CMailboxDoc* pMailbox)
{
    if (!m_host.IsAdvancedSkin() || !pMailbox)
        return;
    CMailboxDoc* system = pMailbox;
    const bool opened = !IsSystemMailbox(pMailbox);
    // Mailbox 0 is opened just for the count and closed again below, after the loop, because the
    // message pointers belong to it.
    if (opened) {
        system = m_app.mailboxes.OpenMailbox(0, FALSE);
        if (!system)
            return;
    }
    m_iTotalMessages = 0;
    m_iNewMessages = 0;
    for (CMessage* message : ownPlayableMessages(*system)) {
        ++m_iTotalMessages;
        // Only incoming messages can be new; others add to the total alone. Three messages, one of
        // them unread, give 3 and 1 and the notification 5.
        if (auto* incoming = dynamic_cast<CIncoming*>(message);
            incoming && incoming->GetIncomingRecord()->bUnread)
            ++m_iNewMessages;
    }
    if (opened)
        m_app.mailboxes.CloseMailbox(0);
    NotifyToPM(m_iNewMessages != 0 ? 5 : 6);
}

void CInfraredDialogServer::DisplayTotalVoiceMessage()
{
    if (!IsServing() || !m_host.IsAdvancedSkin())
        return;
    // Zeroed here because GetTotalVoiceMessage can return without counting, which would leave old
    // figures on show.
    m_iTotalMessages = 0;
    m_iNewMessages = 0;
    if (CMailboxDoc* mailbox = m_host.GetCurrentMailbox()) {
        GetTotalVoiceMessage(mailbox);
        if (m_iTotalMessages < 0)
            m_iTotalMessages = 0;
        NotifyToPM(9);
    }
}

void CInfraredDialogServer::DisplayEmptyString()
{
    // Drawing needs a registered mode, an enabled display and the permission to use it.
    if (m_nModeId != 0 && m_osd.OsdIsEnabled() && m_bOsdPermitted)
        m_osd.OsdDisplayString(255, "", 0x403, m_nDisplayMode);
}

// Tells whether the message is a playable one of mailbox 0 that the panel now lists. As a side
// effect m_nPlayedCount becomes its position among the playable rows, or 0 if the rows are not
// reached.
BOOL CInfraredDialogServer::CheckSysMbxVoiceMsg(const CMessage& message)
{
    if (!IsServing() || !IsOwnMessage(message) || message.GetType() != CIncoming::kType ||
        !IsPlayable(message))
        return FALSE;
    m_nPlayedCount = 0;
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!IsSystemMailbox(mailbox))
        return FALSE;
    std::size_t shown = 0;
    for (DWORD folderType : {DWORD(CFolder::kInbox), DWORD(CFolder::kConversation)})
        if (const CFolder* folder = mailbox->GetFolder(folderType))
            shown += folder->GetChildList().size();
    if (shown == 0)
        return FALSE;
    // A hidden or minimised panel may hold an outdated list, so it is counted again before the
    // rows are searched.
    Recount();
    const int rows = m_host.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        CMessage* at = m_host.GetRowMessage(row);
        if (!at)
            break;
        if (IsPlayable(*at))
            ++m_nPlayedCount;
        // Compares addresses, so the caller must pass the stored message itself; a copy would not
        // be found.
        if (at == &message)
            return TRUE;
    }
    return FALSE;
}

void CInfraredDialogServer::MarkInboxMessagesNew()
{
    // The result is the mailbox and not a match, so the count is refreshed even when no message
    // was changed.
    if (MarkInboxUnread([](const CIncoming& incoming) {
            return IsOwnMessage(incoming) && IsPlayable(incoming);
        }))
        m_host.UpdateMessageCount();
}

// Marks the Inbox messages chosen by the caller as unread, in whichever mailbox is current. Null
// means there is no current mailbox; a missing Inbox or no match still returns the mailbox.
// Nothing is saved here, so that is left to the caller.
CMailboxDoc*
CInfraredDialogServer::MarkInboxUnread(const std::function<bool(const CIncoming&)>& which)
{
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!mailbox)
        return nullptr;
    if (const CFolder* folder = mailbox->GetFolder(CFolder::kInbox)) {
        for (const auto& child : folder->GetChildList()) {
            auto* incoming = dynamic_cast<CIncoming*>(child.get());
            if (incoming && which(*incoming))
                incoming->SetRead(FALSE);
        }
    }
    return mailbox;
}
