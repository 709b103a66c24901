/*
 * Turns key messages from the device into panel commands and hands the keys it does not treat
 * itself to the infrared base class. A play run goes through MoveToNext, which picks and selects a
 * row and returns its sound, and then PlayAllMessages, which starts it. Some steps instead post a
 * key message back to the window and let a later message do the playing. The members m_bPlayingAll
 * and m_bNewOnly steer these steps, so they have to be set before MoveToNext is called;
 * m_bKeyRunActive makes the phone and play keys stop first.
 */
#include "servers/CKeyboardDialogServer.h"

#include "app/CAppMailboxes.h"
#include "servers/COemServerHost.h"
#include "servers/KeyboardMessageCount.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMessage.h"

namespace {

// The phone key of "HALDEN_PHONE_MSG"; the keys above it are the infrared device's.
constexpr WPARAM kKeyPhone = 5;

// The answering-machine keys of "HALDEN_TAM_MSG" that differ from the infrared device's.
enum TamKey
{
    kTamPlay = 0,
    kTamPrevious = 1,
    kTamNext = 2,
    kTamStop = 3,
    kTamMarkNew = 40,
};
// Arguments of kTamPlay.
enum PlayArgument
{
    kPauseOrStart = 0,
    kPlaySelected = 1,
    kPlayNew = 2,
};

constexpr int kRefreshSeconds = 5;

bool IsNew(const CMessage& message)
{
    const auto* incoming = dynamic_cast<const CIncoming*>(&message);
    return incoming && incoming->GetIncomingRecord().bUnread;
}

void MarkRead(CMessage& message)
{
    if (auto* incoming = dynamic_cast<CIncoming*>(&message))
        incoming->SetRead(TRUE);
}

} // namespace

CKeyboardDialogServer::CKeyboardDialogServer(const COemServerApp& app, COemServerHost& host)
    : CInfraredDialogServer(app, host)
{
    // The keyboard never asks the manager whether it may use the display.
    m_bOsdPermitted = TRUE;
    m_nDisplayMode = 3;
    m_bPanelClosing = FALSE;
}

// The flag has to fall before the key is posted again: were it still TRUE, the repeated key would
// take the stop branch once more and post itself without end.
void CKeyboardDialogServer::StopKeyRun()
{
    m_bKeyRunActive = FALSE;
    StopAll();
}

// --- Requests ---------------------------------------------------------------------------------

LRESULT CKeyboardDialogServer::OnTeravuPxaClientMode(WPARAM wParam, LPARAM lParam)
{
    if (!EnsureRegistered())
        return 0;
    if (AnswersReportedSubmode(wParam, lParam))
        return m_submode;
    if (wParam != 0 || lParam != m_nModeId) {
        // Any pair except 0 with the server's own mode id goes to the base class. The play key is
        // posted instead of called, so the submode is returned before the playback starts.
        const LRESULT submode = CInfraredDialogServer::OnTeravuPxaClientMode(wParam, lParam);
        // In the answering-machine submode the keyboard plays the new messages at once.
        if (wParam == 1 && lParam == m_nModeId && submode == 1)
            PostToSelf(kHaldenTamMsg, kTamPlay, kPlayNew);
        return submode;
    }
    // The phone submode goes off hook whatever the panel shows, unless the panel is closing.
    m_bTeravuPxaClientMode = TRUE;
    m_submode = 0;
    if (!m_bPanelClosing) {
        m_host.SwitchLayout(COemServerHost::kPhoneLayout);
        m_host.HandsFree();
    }
    return 0;
}

LRESULT CKeyboardDialogServer::OnHaldenPhoneMsg(WPARAM wParam, LPARAM lParam)
{
    if (m_nModeId == 0 || m_bPanelClosing)
        return 0;
    m_bFromDevice = TRUE;
    m_bNewOnly = FALSE;
    if (wParam < kKeyPhone)
        return 0; // digits, star, pound, redial and flash: the keyboard dials by itself
    if (wParam != kKeyPhone)
        return CInfraredDialogServer::OnHaldenPhoneMsg(wParam, lParam);
    // The key takes two rounds when something runs: the first stops it and posts the key, the
    // second finds the flag FALSE and nothing playing, and goes off hook.
    if (m_bKeyRunActive || IsPlaying()) {
        StopKeyRun();
        PostToSelf(kHaldenPhoneMsg, kKeyPhone, 0);
    } else {
        // Only StopKeyRun clears this flag, not the end of a run, so the next press of the phone
        // key or the play-new key goes through the stop branch first.
        m_bKeyRunActive = TRUE;
        m_host.SwitchLayout(COemServerHost::kPhoneLayout);
        m_host.HandsFree();
    }
    return 0;
}

LRESULT CKeyboardDialogServer::OnHaldenTamMsg(WPARAM wParam, LPARAM lParam)
{
    if (m_nModeId == 0 || !m_host.IsAdvancedSkin() || (m_bPanelClosing && wParam != kTamStop))
        return 0;
    m_bFromDevice = TRUE;
    switch (wParam) {
    case kTamPlay:
        if (lParam == kPauseOrStart)
            PauseOrStart();
        else if (lParam == kPlaySelected)
            PlayCurrMessage();
        else if (lParam == kPlayNew)
            PlayNewMessages();
        return 0;
    case kTamPrevious:
        if (m_host.IsVoiceMailInFront())
            MoveToPrevious();
        return 0;
    case kTamNext:
        if (m_host.IsVoiceMailInFront())
            SkipToNextMessage();
        return 0;
    case kTamMarkNew:
        MarkInboxMessagesNew();
        return 0;
    default:
        // Stop, delete, delete all, off, recording, display modes and pause are the infrared
        // device's keys.
        return CInfraredDialogServer::OnHaldenTamMsg(wParam, lParam);
    }
}

void CKeyboardDialogServer::PauseOrStart()
{
    // This also holds for the key that MoveToNext and MoveToPrevious post: if the panel leaves the
    // front before it arrives, nothing plays.
    if (!m_host.IsVoiceMailInFront())
        return;
    m_bNewOnly = FALSE;
    if (!IsPlaying()) {
        m_host.Stop();
        PostToSelf(kHaldenTamMsg, kTamPlay, kPlaySelected);
        return;
    }
    // A pause ends the run after this message.
    m_bPlayingAll = FALSE;
    m_bPlayingPrompt = FALSE;
    // A second press flips this back, but m_bPlayingAll stays FALSE, so the run itself is not
    // taken up again.
    m_bPaused = !m_bPaused;
    m_bPlayingOne = TRUE;
    if (m_nIrStatus == IR_STATUS_PLAY || m_nIrStatus == IR_STATUS_NEXT ||
        m_nIrStatus == IR_STATUS_PREV)
        DisplayIRInformation();
    m_host.PausePlayback();
}

void CKeyboardDialogServer::PlayNewMessages()
{
    if (m_bKeyRunActive || IsPlaying()) {
        StopKeyRun();
        PostToSelf(kHaldenTamMsg, kTamPlay, kPlayNew);
        return;
    }
    m_bPlayingAll = TRUE;
    m_bNewOnly = TRUE;
    m_bKeyRunActive = TRUE;
    m_strNextFile = MoveToNext(FALSE);
    PlayAllMessages();
}

// --- Playback ---------------------------------------------------------------------------------

void CKeyboardDialogServer::OnNothingPlaying()
{
    m_bNewOnly = FALSE;
}

void CKeyboardDialogServer::OnRunEnded(BOOL)
{
    m_bNewOnly = FALSE;
}

// Selects the next row to play and returns its wave file or, for a fax, its spoken prompts; an
// empty string means there is nothing to play. During a run the message is marked read here and
// the caller plays it; outside a run a posted key does the playing.
std::string CKeyboardDialogServer::MoveToNext(BOOL bContinue)
{
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!mailbox)
        return {};
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    Recount();
    GetTotalVoiceMessage(mailbox);
    if (m_iTotalMessages == 0 || (m_bNewOnly && m_iNewMessages == 0)) {
        m_bPlayingAll = FALSE;
        return {};
    }
    const int rows = m_host.GetRowCount();
    int row = m_host.GetSelectedRow() + 1;
    if (m_bStayOnRow) {
        row = m_host.GetSelectedRow();
        m_bStayOnRow = FALSE;
    }
    // With 3 rows, selected row 1 gives row 2 and the search goes on; selected row 2 gives 3, the
    // end of the list; a selection past the end, say 3, gives 4 and starts over at row 0.
    if (!bContinue || row > rows) {
        row = 0;
        m_nPlayedCount = 0;
    } else if (row == rows) {
        m_bPlayingAll = FALSE;
        return {};
    }
    // A negative row gets this far when m_bStayOnRow was set while no row was selected.
    if (row < 0 || !m_host.GetRowMessage(row)) {
        m_bPlayingAll = FALSE;
        return {};
    }
    CMessage* found = nullptr;
    std::string file;
    for (; row < rows; ++row) {
        CMessage* message = m_host.GetRowMessage(row);
        const CMsgComponent* first = message ? message->GetFirstComponent() : nullptr;
        // A row without a message or a first component ends the search, whereas a message that is
        // read or of another kind is merely passed over.
        if (!first)
            break;
        if (m_bNewOnly && !IsNew(*message))
            continue;
        if (const auto* sound = dynamic_cast<const CAudio*>(first)) {
            file = sound->m_strWaveFilename;
        } else if (dynamic_cast<const CFax*>(first)) {
            file = GetFaxAudioFilename(*message);
        } else {
            continue;
        }
        found = message;
        break;
    }
    // A run flag still set here is cleared by PlayAllMessages when it gets the empty file name.
    if (!found)
        return {};
    if (m_bPlayingAll) {
        MarkRead(*found);
        (void)mailbox->SaveModified();
        ++m_nPlayedCount;
    }
    // Selected after the message was marked read, which refills the panel's list.
    m_host.SelectRow(row);
    // The posted key depends on the kind of search: a continued one plays the row just selected, a
    // fresh one starts the unread-only run from the top.
    if (!m_bPlayingAll)
        PostToSelf(kHaldenTamMsg, kTamPlay, bContinue ? kPauseOrStart : kPlayNew);
    return file;
}

// The return value is empty on every path; the row above is played by the posted key, not by the
// caller.
std::string CKeyboardDialogServer::MoveToPrevious()
{
    StopAll();
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!mailbox)
        return {};
    Recount();
    GetTotalVoiceMessage(mailbox);
    if (m_iTotalMessages == 0)
        return {};
    const int selected = m_host.GetSelectedRow();
    // Row 0 has nothing above it, and the upper check rejects a selection left over from a longer
    // list.
    if (selected < 1 || selected >= m_host.GetRowCount())
        return {};
    m_nPlayedCount = 0;
    CMessage* message = m_host.GetRowMessage(selected - 1);
    if (message && message->GetFirstComponent()) {
        m_host.SelectRow(selected - 1);
        // Nothing plays now, so the pause-or-start key stops the stream and plays this row.
        PostToSelf(kHaldenTamMsg, kTamPlay, kPauseOrStart);
    }
    return {};
}

void CKeyboardDialogServer::PlayCurrMessage()
{
    if (IsPlaying())
        return;
    if (!m_host.IsAdvancedSkin()) {
        m_bPlayingOne = FALSE;
        return;
    }
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!mailbox)
        return;
    Recount();
    GetTotalVoiceMessage(mailbox);
    if (m_iTotalMessages == 0)
        return;
    const int selected = m_host.GetSelectedRow();
    if (selected < 0 || selected >= m_host.GetRowCount())
        return;
    CMessage* message = m_host.GetRowMessage(selected);
    const CMsgComponent* first = message ? message->GetFirstComponent() : nullptr;
    if (!first)
        return;
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    std::string file;
    if (const auto* sound = dynamic_cast<const CAudio*>(first))
        file = sound->m_strWaveFilename;
    else if (dynamic_cast<const CFax*>(first))
        file = GetFaxAudioFilename(*message);
    // A fax without a received time yields an empty string, so it ends here before StartPlayingOne
    // is called.
    if (file.empty())
        return;
    StartPlayingOne(*mailbox, *message);
    m_host.PlayMessage(file, TRUE);
}

void CKeyboardDialogServer::PlayAllMessages()
{
    if (!m_host.IsAdvancedSkin()) {
        m_bPlayingAll = FALSE;
        return;
    }
    // Nothing found to play ends the run rather than leaving it waiting for a stop that never
    // comes.
    if (m_strNextFile.empty()) {
        m_bPlayingAll = FALSE;
        return;
    }
    StartPlayingAll(m_host.GetCurrentMailbox());
}

// --- Counts, reports and the display ----------------------------------------------------------

void CKeyboardDialogServer::GetTotalVoiceMessage(CMailboxDoc* pMailbox)
{
    // The counts keep their former values when this returns early.
    if (!m_host.IsAdvancedSkin() || !pMailbox)
        return;
    // The flag covers every mailbox; event 5 carries the count from before this recount.
    BOOL bAnyUnread = FALSE;
    if (const CMailboxIndex* index = m_app.mailboxes.GetMailboxIndex())
        bAnyUnread = WriteNewMessagesFlag(*index);
    NotifyToPM(bAnyUnread ? 5 : 6);
    // The counts cover this one mailbox while the flag covers them all, so event 5 can go out
    // although nNew is 0 here.
    const KeyboardMessageCount count = CountKeyboardMessages(*pMailbox);
    m_iTotalMessages = count.nTotal;
    m_iNewMessages = count.nNew;
}

void CKeyboardDialogServer::DisplayIRInformation()
{
    if (m_nModeId == 0)
        return;
    switch (m_nIrStatus) {
    case IR_STATUS_IDLE:
        Reset();
        DisplayTotalVoiceMessage();
        break;
    case IR_STATUS_PLAY:
    case IR_STATUS_NEXT:
    case IR_STATUS_PREV:
    case IR_STATUS_DELETE:
        m_bStatusHeld = FALSE;
        m_nDisplayCountdown = kRefreshSeconds;
        break;
    default:
        // The keyboard's display shows no status texts.
        break;
    }
}

void CKeyboardDialogServer::MarkInboxMessagesNew()
{
    CMailboxDoc* mailbox = MarkInboxUnread(
        [](const CIncoming& incoming) { return incoming.GetFirstComponent() != nullptr; });
    if (!mailbox)
        return;
    mailbox->UpdateUnreadFlag();
    m_host.UpdateMessageCount();
}

void CKeyboardDialogServer::NotifyToPM(int nEvent)
{
    // The keyboard knows no video calls.
    if (nEvent == 10 || nEvent == 11)
        return;
    CInfraredDialogServer::NotifyToPM(nEvent);
}

std::string CKeyboardDialogServer::GetFaxAudioFilename(const CMessage& message)
{
    // The pages come before the caller, and there is no Japanese order.
    m_strPromptQueue.clear();
    // Checked before anything is queued, so a fax without a time gives an empty string rather than
    // half an announcement, and PlayCurrMessage takes that as nothing to play.
    const std::optional<SummaryTime> time = ReceivedTime(message);
    if (!time)
        return m_strPromptQueue;
    QueueFaxPagePrompts(message);
    QueueCallerPrompts(message);
    QueueTimePrompts(*time, FALSE);
    QueueDatePrompts(*time);
    return m_strPromptQueue;
}
