// The application's start: what a crash or a kill of the last run left behind, the temporaries
// of saves cut short and the messages of calls cut short.
#include "app/CKexApp.h"
#include "platform/file/CDurableFile.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/registry/KxPaths.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/sound/SoundFileReader.h"
#include "resources/module/CallIds.h"
#include "resources/module/ResourceIds.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CIncomingJournal.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CStoreContext.h"
#include "store/StoreFiles.h"
#include "uisupport/ErrorLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <set>

namespace {

// Whether the file holds what the message would be: sound, or fax pages.
bool HoldsMessage(const CIncomingJournal::Entry& entry)
{
    // A file that merely exists is not enough: a fax needs at least one countable page, and a
    // recording must open as sound and have at least one frame. A sound file cut short right after
    // its header thus counts as empty.
    if (entry.kind == CIncomingJournal::Kind::Fax)
        return storefiles::CountPages(entry.strPath) > 0;
    auto reader = kx::sound::SoundFileReader::open(entry.strPath);
    return reader.ok() && reader.value().fileFrames() > 0;
}

// Whether a message under the object names the file.
bool NamedUnder(const CTreeObject& object, const std::string& path)
{
    // The search goes down through all levels of children, so a file attached to a message in a
    // nested folder is found too. Paths are compared as plain text, so two spellings of one file
    // do not match.
    for (const auto& child : object.GetChildList()) {
        if (const auto* audio = dynamic_cast<const CAudio*>(child.get());
            audio != nullptr && audio->m_strWaveFilename == path)
            return true;
        if (const auto* fax = dynamic_cast<const CFax*>(child.get());
            fax != nullptr && fax->m_strFaxFilename == path)
            return true;
        if (NamedUnder(*child, path))
            return true;
    }
    return false;
}

bool NamedByAMessage(const CMailboxDoc& doc, const std::string& path)
{
    for (const auto& folder : doc.GetFolders()) {
        if (NamedUnder(*folder, path))
            return true;
    }
    return false;
}

std::string LoadText(const CResourceModuleStack& resources, UINT id, const char* fallback)
{
    // The fallback stands in when the current resource module has no such string.
    return resources.Current().LoadString(id).value_or(fallback);
}

} // namespace

// Collects the directories in which saves may have been interrupted, then sweeps each one. These
// are the data directory, its direct subdirectories, the configuration directory and the
// directories of the indexed mailbox files, which may lie elsewhere. The set keeps a directory
// reached by two of these ways from being swept twice.
void CKexApp::RemoveCutShortSaves()
{
    const QString dataDir = QString::fromStdString(m_settings.GetDefaultDirectory());
    std::set<QString> folders{dataDir, QString::fromStdString(kx::configDirectory())};
    const QDir data(dataDir);
    // entryList gives bare names, so each is joined to the data directory before it is stored.
    for (const QString& mailbox : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders.insert(data.filePath(mailbox));
    // Without an index the sweep still covers the directories gathered so far.
    if (const CMailboxIndex* index = GetMailboxIndex()) {
        for (const auto& entry : index->GetEntries())
            folders.insert(QFileInfo(QString::fromStdString(entry->m_strFilename)).path());
    }
    int removed = 0;
    for (const QString& folder : folders)
        removed += kx::RemoveLeftoverAsideFiles(folder);
    if (removed > 0)
        AppendErrorLog(std::to_string(removed) +
                       " files of saves cut short by the end of the last run were removed; the "
                       "files they were to replace are whole.");
}

// Turns each journal entry into a message in the inbox of its mailbox. An entry is skipped when
// its mailbox does not open or a message already names its file, and dropped with its file when
// that holds nothing usable. From a successful OpenMailbox on, every way out of the loop body has
// to call CloseMailbox.
void CKexApp::FileCutShortMessages()
{
    CIncomingJournal journal(m_settings.GetDefaultDirectory());
    for (const CIncomingJournal::Entry& entry : journal.Read()) {
        CMailboxDoc* doc = OpenMailbox(entry.dwMailboxId, FALSE);
        if (doc == nullptr) {
            AppendErrorLog("A message cut short stays in " + entry.strPath + ": mailbox " +
                           std::to_string(entry.dwMailboxId) + " could not be opened.");
            continue;
        }
        // The last run may have saved the message and ended before its journal entry was gone;
        // filing it again would give two messages sharing one file.
        if (NamedByAMessage(*doc, entry.strPath)) {
            CloseMailbox(entry.dwMailboxId);
            continue;
        }
        // A fax whose last page came in just before the end was not put under its name yet.
        const QString receiving = kx::ReceivingPath(QString::fromStdString(entry.strPath));
        if (entry.kind == CIncomingJournal::Kind::Fax && !HoldsMessage(entry) &&
            storefiles::CountPages(receiving.toStdString()) > 0)
            (void)kx::PutInPlaceDurably(receiving, QString::fromStdString(entry.strPath));
        // The file is examined anew because the step above may just have put the fax in place.
        // That step's result is ignored, since what counts is whether the final name now holds
        // pages.
        if (!HoldsMessage(entry)) {
            QFile::remove(QString::fromStdString(entry.strPath));
            CloseMailbox(entry.dwMailboxId);
            continue;
        }
        CMailboxData& data = GetStoreContext().Host().GetMailboxData();
        MSG_HEADER header;
        // The message and component numbers come from the shared mailbox data. The message number
        // is used again below to tie the attachment to its message.
        header.dwMessageId = static_cast<DWORD>(data.NextMessageId());
        header.dwFolderId = CFolder::kInbox;
        header.dwMailboxId = entry.dwMailboxId;
        header.originator.m_dwType = entry.kind == CIncomingJournal::Kind::Fax
                                         ? CMsgAddress::kTypeFax
                                         : CMsgAddress::kTypeVoice;
        header.originator.m_strName = entry.strCallerName;
        header.originator.SetCallerIdNumber(entry.strCallerNumber);
        INCOMING_RECORD record;
        record.bUnread = TRUE;
        record.strCallerName = entry.strCallerName;
        record.strCallerNumber = entry.strCallerNumber;
        record.timeReceived = entry.timeStarted;
        auto incoming = std::make_unique<CIncoming>(GetStoreContext(), header, record);
        // The first text that is not empty names the caller: subject, then name, then number, then
        // the resource text for an unknown caller. An entry with no subject, the name "Ann" and a
        // number gives "Ann".
        const std::string caller = !entry.strSubject.empty()      ? entry.strSubject
                                   : !entry.strCallerName.empty() ? entry.strCallerName
                                   : !entry.strCallerNumber.empty()
                                       ? entry.strCallerNumber
                                       : LoadText(GetResources(), IDS_NO_CALLER, "");
        // The caller replaces %1 in the resource text. If that text is missing, the fallback "%1"
        // makes the caller alone the subject.
        incoming->SetSubject(
            QString::fromStdString(LoadText(GetResources(), IDS_MESSAGE_CUT_SHORT, "%1"))
                .arg(QString::fromStdString(caller))
                .toStdString());
        COMPONENT_IDS ids;
        ids.dwComponentId = static_cast<DWORD>(data.NextComponentId());
        ids.dwMessageId = header.dwMessageId;
        if (entry.kind == CIncomingJournal::Kind::Fax) {
            auto fax = std::make_unique<CFax>(ids);
            fax->SetPath(entry.strPath);
            incoming->AddChild(std::move(fax));
        } else {
            auto audio = std::make_unique<CAudio>(ids);
            audio->m_strWaveFilename = entry.strPath;
            audio->UpdateDuration();
            // HoldsMessage has shown that there are frames, so a duration of 0 is raised to 1 and
            // the message does not look empty.
            audio->m_nDuration = std::max<DWORD>(audio->m_nDuration, 1);
            incoming->AddChild(std::move(audio));
        }
        // AddMessage is given a named pointer of the base type, so the CIncoming is moved into one
        // first.
        std::unique_ptr<CMessage> message = std::move(incoming);
        // AddMessage answers 0 on success, and the mailbox is saved only then. On failure the
        // recording or fax stays on disk and the log tells where.
        if (doc->AddMessage(message) != 0 || !doc->SaveModified()) {
            AppendErrorLog("A message cut short could not be filed in mailbox " +
                           std::to_string(entry.dwMailboxId) + "; it stays in " + entry.strPath);
        } else {
            AppendErrorLog(
                "A recording cut short by the end of the last run was filed in mailbox " +
                std::to_string(entry.dwMailboxId) + ": " + entry.strPath);
        }
        CloseMailbox(entry.dwMailboxId);
    }
    // All entries go, including those that could not be filed, so the next start does not try them
    // again; for those the error log keeps the path.
    journal.Clear();
}
