// CCallHandler: the active mailbox of a call, the one message a call leaves in it, and the
// recording of a conversation into the Conversation folder.
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "platform/calllog/CallLogTypes.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVFax.h"
#include "platform/media/QRVLine.h"
#include "resources/module/CallIds.h"
#include "resources/module/ResourceIds.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

constexpr DWORD kConversationSeconds = 6000;
constexpr DWORD kConversationThreshold = 5;

// Holds for a regular file only: an empty path, a missing file and a directory of that name all
// give false.
bool FileExists(const std::string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

} // namespace

// Files the pending message in the old mailbox, closes that mailbox and opens the new one. Asking
// for the mailbox already active returns at once without a second open, so opens and closes stay
// paired. kNoMailbox only closes. When the new mailbox cannot be opened the result is FALSE, and
// none is active, because the old one is already closed.
BOOL CCallHandler::SetActiveMailbox(DWORD mailboxId)
{
    if (m_pActiveMailbox) {
        if (m_pActiveMailbox->GetMailboxId() == mailboxId)
            return TRUE;
        // Has to run while the old mailbox is still active: SaveNewMessage files into
        // m_pActiveMailbox, and without one it reports an error and the message is gone.
        SaveNewMessage();
        // The id is read before the pointer is cleared, and the pointer is cleared before the
        // close, so the handler never points at a mailbox it has given back.
        const DWORD previous = m_pActiveMailbox->GetMailboxId();
        m_pActiveMailbox = nullptr;
        m_host.CloseMailbox(previous);
    }
    if (mailboxId == kNoMailbox)
        return TRUE;
    m_pActiveMailbox = m_host.OpenMailbox(mailboxId);
    return m_pActiveMailbox != nullptr;
}

// Returns 0 with the new path in m_strAudioFilename, or -1 with that member empty, which
// SaveAudioMsgComponent takes as nothing to save.
int CCallHandler::CreateAudioFilename()
{
    Q_ASSERT(m_pActiveMailbox);
    m_strAudioFilename.clear();
    if (!m_pActiveMailbox)
        return -1;
    std::optional<std::string> name = m_pActiveMailbox->GetUniqueFilename("WAV");
    if (!name)
        return -1;
    m_strAudioFilename = *name;
    NoteIncoming(*name, CIncomingJournal::Kind::Recording);
    return 0;
}

// Needs an active mailbox, whose id goes into the entry. A journal that cannot be written is only
// reported; the message goes on arriving.
void CCallHandler::NoteIncoming(const std::string& path, CIncomingJournal::Kind kind)
{
    // Noted until the message is filed, so that a crash during the call loses none of it.
    CIncomingJournal::Entry entry;
    entry.kind = kind;
    entry.dwMailboxId = m_pActiveMailbox->GetMailboxId();
    entry.strPath = path;
    entry.timeStarted = CTime::GetCurrentTime();
    entry.strCallerNumber = m_strCallerNumber;
    entry.strCallerName = m_pPanel ? m_pPanel->GetCallerIdName() : m_strCallerName;
    entry.strSubject = CallerSubject(entry.strCallerName, entry.strCallerNumber);
    if (!CIncomingJournal(m_host.GetSettings().GetDefaultDirectory()).Begin(entry))
        m_host.ReportError("The message arriving in " + path +
                           " could not be noted; a crash during the call would lose it.");
}

// The path is the key, so it must be the same one that was given to NoteIncoming.
void CCallHandler::DropIncomingNote(const std::string& path)
{
    CIncomingJournal(m_host.GetSettings().GetDefaultDirectory()).End(path);
}

// Only remembers the two strings; SaveFaxMsgComponent later files the path and makes the remote id
// part of the sender.
void CCallHandler::SetFaxFile(const std::string& path, const std::string& remoteId)
{
    m_strFaxFilename = path;
    m_strFaxRemoteId = remoteId;
}

// Builds a message that has no components yet and belongs to no mailbox; the caller owns it. It
// serves both the Inbox message of CreateNewMessage and the conversation of RecordConversation.
// Each call takes a new message id. fromDialledParty makes the number we dialled the originator,
// since on an outgoing call the other party is not a caller.
std::unique_ptr<CIncoming> CCallHandler::BuildIncoming(DWORD mailboxId, DWORD folder,
                                                       bool fromDialledParty) const
{
    MSG_HEADER header;
    header.dwMessageId =
        static_cast<DWORD>(GetStoreContext().Host().GetMailboxData().NextMessageId());
    header.dwFolderId = folder;
    header.dwMailboxId = mailboxId;
    CMsgAddress& from = header.originator;
    from.m_dwType = CMsgAddress::kTypeVoice;
    if (fromDialledParty) {
        from.m_strName = m_host.GetDialedName();
        from.m_strAddress = m_host.GetDialedNumber();
        from.m_dwKind = 0x80000000;
    } else {
        from.m_strName = m_pPanel ? m_pPanel->GetCallerIdName() : m_strCallerName;
        from.SetCallerIdNumber(m_strCallerNumber);
    }
    INCOMING_RECORD record;
    record.bUnread = TRUE;
    // The record keeps the handler's own caller name and number, even where the header has the
    // panel's name or the dialled party.
    record.strCallerName = m_strCallerName;
    record.strCallerNumber = m_strCallerNumber;
    record.timeReceived = CTime::GetCurrentTime();
    auto message = std::make_unique<CIncoming>(GetStoreContext(), header, record);
    message->SetSubject(
        CallerSubject(from.m_strName, fromDialledParty ? from.m_strAddress : m_strCallerNumber));
    return message;
}

// Picks the best text there is: with name Ann and number 555 the two are formatted together, with
// Ann alone it is the name, with 555 alone the number, and with neither the no-caller text.
std::string CCallHandler::CallerSubject(const std::string& name, const std::string& number) const
{
    const std::string unknown = LoadString(IDS_NO_CALLER);
    // The no-caller text may itself arrive as the name; it counts as no name, so that a known
    // number is shown instead of it.
    const bool named = !name.empty() && name != unknown;
    if (named && !number.empty())
        return FormatString(IDS_CALLER_NAME_AND_NUMBER, {FormatArg(name), FormatArg(number)});
    if (named)
        return name;
    return number.empty() ? unknown : number;
}

// FALSE means that a message is already pending or that no mailbox is active. To tell the two
// apart, test m_pNewMessage.
BOOL CCallHandler::CreateNewMessage()
{
    if (m_pNewMessage || !m_pActiveMailbox)
        return FALSE;
    m_pNewMessage = BuildIncoming(m_pActiveMailbox->GetMailboxId(), CFolder::kInbox, false);
    return TRUE;
}

COMPONENT_IDS CCallHandler::NewMessageComponentIds()
{
    // The new message's id and its component's are saved together; nothing holding them is
    // written before.
    CMailboxData::IdBatch batch(GetStoreContext().Host().GetMailboxData());
    // The result is ignored on purpose: a pending message is kept, so a fax and a recording of one
    // call share its message id and become components of one message.
    CreateNewMessage();
    COMPONENT_IDS ids;
    if (!m_pNewMessage)
        return ids;
    ids.dwComponentId =
        static_cast<DWORD>(GetStoreContext().Host().GetMailboxData().NextComponentId());
    ids.dwMessageId = m_pNewMessage->GetHeader()->dwMessageId;
    return ids;
}

// FALSE only when the named file is not on disk, and the name is then kept. Every other outcome is
// TRUE, including no recording, silence and a recording that could not be filed, so TRUE does not
// prove that a message exists.
BOOL CCallHandler::SaveAudioMsgComponent(BOOL save)
{
    StopAudioInput(FALSE);
    if (m_strAudioFilename.empty())
        return TRUE;
    if (!FileExists(m_strAudioFilename))
        return FALSE;
    if (!HoldsSound(m_strAudioFilename)) {
        // Silence is no message: the call log says none was left.
        DeleteAudioFile();
        m_host.EndCallLogActivity(CCallHost::kActivityMessage, arNothingKept);
        return TRUE;
    }
    const COMPONENT_IDS ids = NewMessageComponentIds();
    if (!m_pNewMessage) {
        m_host.ReportError("A recording could not be filed, no mailbox is active; it stays in " +
                           m_strAudioFilename);
        m_host.EndCallLogActivity(CCallHost::kActivityMessage, arFailed);
        // The file stays but its name is forgotten, so a later call does not take it up again; the
        // report above holds the path.
        m_strAudioFilename.clear();
        return TRUE;
    }
    auto audio = std::make_unique<CAudio>(ids);
    audio->m_strWaveFilename = m_strAudioFilename;
    audio->UpdateDuration();
    // A recording measured as 0 is stored as 1; longer ones keep their value.
    audio->m_nDuration = std::max<DWORD>(audio->m_nDuration, 1);
    m_pNewMessage->AddChild(std::move(audio));
    m_host.EndCallLogActivity(CCallHost::kActivityMessage, arDone);
    // Without save the message stays pending in m_pNewMessage, where further components can join
    // it until SaveNewMessage runs.
    if (save)
        SaveNewMessage();
    if (m_pServers && m_pServers->HasOemServer() && m_pPanel &&
        m_pPanel->GetShownMailboxId() == 0) {
        // Opened only to update the counts and closed again at once, as each successful open needs
        // its own close.
        if (CMailboxDoc* system = m_host.OpenMailbox(0)) {
            m_pServers->UpdateMessageCounts(*system);
            m_host.CloseMailbox(0);
        }
    }
    m_strAudioFilename.clear();
    return TRUE;
}

// Follows the same course and results as SaveAudioMsgComponent, without the silence check, and
// also rewrites the message's sender from the fax station's id.
BOOL CCallHandler::SaveFaxMsgComponent(BOOL save, FaxEnd end)
{
    if (m_pStreamFaxIn)
        (void)m_pStreamFaxIn->Stop();
    if (m_strFaxFilename.empty())
        return TRUE;
    if (!FileExists(m_strFaxFilename))
        return FALSE;
    const COMPONENT_IDS ids = NewMessageComponentIds();
    if (!m_pNewMessage) {
        m_host.ReportError("A fax could not be filed, no mailbox is active; it stays in " +
                           m_strFaxFilename);
        m_strFaxFilename.clear();
        return TRUE;
    }
    MSG_HEADER header;
    m_pNewMessage->GetHeaderCopy(header);
    // The station id stands in for a missing name only; a caller name already there is kept.
    if (header.originator.m_strName.empty())
        header.originator.m_strName = m_strFaxRemoteId;
    if (!m_strFaxRemoteId.empty())
        header.originator.SetFaxStationId(m_strFaxRemoteId);
    // Replaces the voice type set by BuildIncoming, even when the message already holds a
    // recording.
    header.originator.m_dwType = CMsgAddress::kTypeFax;
    m_pNewMessage->SetHeader(header);
    // The current subject is put into the resource text, so the name or number in it is kept.
    if (end == FaxEnd::CutShort)
        m_pNewMessage->SetSubject(QString::fromStdString(LoadString(IDS_MESSAGE_CUT_SHORT))
                                      .arg(QString::fromStdString(m_pNewMessage->GetSubject()))
                                      .toStdString());
    auto fax = std::make_unique<CFax>(ids);
    fax->SetPath(m_strFaxFilename);
    m_pNewMessage->AddChild(std::move(fax));
    if (save)
        SaveNewMessage();
    m_strFaxFilename.clear();
    return TRUE;
}

// FALSE only when no message was pending; failures to file are reported and still give TRUE.
BOOL CCallHandler::SaveNewMessage()
{
    if (!m_pNewMessage)
        return FALSE;
    // Taken out of the member first, so on every path below the next component starts a new
    // message.
    std::unique_ptr<CMessage> message = std::move(m_pNewMessage);
    if (message->GetChildList().empty()) {
        message->DeleteComponentFiles();
        return TRUE;
    }
    if (!m_pActiveMailbox) {
        m_host.ReportError("A message of the call could not be filed: no mailbox is active.");
        return TRUE;
    }
    // The paths are collected before AddMessage, after which the message may belong to the
    // mailbox.
    std::vector<std::string> recordings;
    std::vector<std::string> faxes;
    for (const auto& child : message->GetChildList()) {
        if (auto* audio = dynamic_cast<CAudio*>(child.get()))
            recordings.push_back(audio->m_strWaveFilename);
        else if (auto* fax = dynamic_cast<CFax*>(child.get()))
            faxes.push_back(fax->m_strFaxFilename);
    }
    // A message that cannot be filed or saved keeps its files on disk and is reported, never
    // dropped in silence.
    if (m_pActiveMailbox->AddMessage(message) != 0) {
        std::string files;
        for (const std::string& recording : recordings)
            files += " " + recording;
        m_host.ReportError("A message of the call could not be filed in mailbox " +
                           std::to_string(m_pActiveMailbox->GetMailboxId()) +
                           "; its recordings stay on disk:" + files);
        return TRUE;
    }
    // The save goes on beside the call; once the message is on the disk its files need no note
    // any more. A save that fails is reported by the mailbox, and the notes stay.
    std::vector<std::string> noted = std::move(recordings);
    noted.insert(noted.end(), faxes.begin(), faxes.end());
    // The journal is named now: the save may end after the handler is gone.
    CIncomingJournal journal(m_host.GetSettings().GetDefaultDirectory());
    m_pActiveMailbox->SaveInBackground([noted, journal](const StoreFileResult& saved) mutable {
        if (!saved)
            return;
        for (const std::string& file : noted)
            journal.End(file);
    });
    m_pActiveMailbox->UpdateViews(CFolder::kInbox);
    return TRUE;
}

// Returns 0 once recording runs, -1 otherwise. The message is filed at the start, while its file
// is still growing, and EndConversation completes it. The mailbox stays open in between.
int CCallHandler::RecordConversation(DWORD mailboxId)
{
    EndConversation();
    m_host.StartCallLogActivity(CCallHost::kActivityConversation);
    CMailboxDoc* mailbox = m_host.OpenMailbox(mailboxId);
    // Undoes what has been done so far: drops the stream, closes the mailbox only if it was
    // opened, and ends the log activity with result 1 where EndConversation gives 0.
    auto fail = [&] {
        m_pStreamConversation.reset();
        if (mailbox)
            m_host.CloseMailbox(mailboxId);
        m_host.EndCallLogActivity(CCallHost::kActivityConversation, 1);
        return -1;
    };
    if (!mailbox)
        return fail();
    const std::optional<std::string> file = mailbox->GetUniqueFilename("WAV");
    if (!file)
        return fail();
    QRVLine* line = m_host.GetKexoraLine();
    m_pStreamConversation = QRVWave::New(line);
    // The mailbox's own quality wins; an empty one falls back to the default in the settings.
    const std::string quality = mailbox->GetRecordQuality().empty()
                                    ? m_host.GetSettings().GetDefaultRecordQuality()
                                    : mailbox->GetRecordQuality();
    if (!m_pStreamConversation ||
        m_pStreamConversation->OpenRecord(line, *file, quality, kConversationSeconds, 0, 0, 0,
                                          kConversationThreshold, GetSafeHwnd()) != QRV_OK ||
        m_pStreamConversation->StartRecord() != QRV_OK) {
        // Opening may have created the file before the failure, and no message will refer to it.
        QFile::remove(QString::fromStdString(*file));
        return fail();
    }
    std::unique_ptr<CMessage> message =
        BuildIncoming(mailboxId, CFolder::kConversation, m_wCallDirection == kOutgoing);
    COMPONENT_IDS ids;
    ids.dwComponentId =
        static_cast<DWORD>(GetStoreContext().Host().GetMailboxData().NextComponentId());
    ids.dwMessageId = message->GetHeader()->dwMessageId;
    auto audio = std::make_unique<CAudio>(ids);
    audio->m_strWaveFilename = *file;
    audio->UpdateDuration();
    // Ownership moves to the message on the next line; this pointer lets EndConversation measure
    // the duration again.
    CAudio* kept = audio.get();
    message->AddChild(std::move(audio));
    if (mailbox->AddMessage(message) != 0) {
        m_host.ReportError("The conversation recording could not be filed in mailbox " +
                           std::to_string(mailboxId) + "; it is recorded into " + *file);
        // The unfiled message ends with this function, so its audio must not be remembered. The
        // recording itself goes on, and the result is still 0.
        kept = nullptr;
    }
    m_pConversationAudio = kept;
    m_idConversationMailbox = mailboxId; // the recording holds the mailbox open until it ends
    return 0;
}

// With nothing running both blocks are skipped, so RecordConversation can call it every time.
int CCallHandler::EndConversation()
{
    if (m_pStreamConversation) {
        (void)m_pStreamConversation->Stop();
        (void)m_pStreamConversation->CloseRecord();
        m_pStreamConversation.reset();
        // Measured after the stream is closed, when the file has its final length; null when the
        // message could not be filed.
        if (m_pConversationAudio)
            m_pConversationAudio->UpdateDuration();
        m_host.EndCallLogActivity(CCallHost::kActivityConversation, 0);
    }
    if (m_idConversationMailbox != kNoMailbox) {
        // Opened a second time just to reach the document. With the open held since
        // RecordConversation that makes two, so two closes follow.
        if (CMailboxDoc* mailbox = m_host.OpenMailbox(m_idConversationMailbox)) {
            mailbox->UpdateViews(CFolder::kConversation);
            mailbox->SetModifiedFlag();
            m_host.CloseMailbox(m_idConversationMailbox);
        }
        // Gives back the open held by the recording, and so runs even when the second open failed.
        m_host.CloseMailbox(m_idConversationMailbox);
    }
    m_pConversationAudio = nullptr;
    m_idConversationMailbox = kNoMailbox;
    return 0;
}
