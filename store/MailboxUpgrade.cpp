/*
 * Brings the mailboxes of an older release into the present layout and merges those numbered 10 or
 * more into mailbox 0. UpgradeMailboxesFrom18To20 drives the run: it settles and saves the id
 * counters and the index, then opens, changes and closes each mailbox, and drops the merged ones
 * from the index at the end. The path functions at the end of the code treat single component
 * files: they move a stored path under the present data directory, convert old formats, and bring
 * files of merged mailboxes into mailbox 0's directory. Problems met in the run are gathered as
 * lines that are both returned and appended to UPGRADE.LOG.
 */
#include "store/MailboxUpgrade.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/kxhelp/kxhelpRichText.h"
#include "store/CFax.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMessage.h"
#include "store/COldFaxConverter.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"
#include "store/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstdio>

namespace {

constexpr DWORD kSystemMailbox = 0;
// Mailboxes 0 to 9 stay and 10 upwards are merged. The message move and the path functions share
// this limit and must agree on it, or files and messages would end up in different mailboxes.
constexpr DWORD kFirstDissolved = 10;

// A copy of the ids, so that the loops over the mailboxes walk a list of their own and not the
// index's entries.
std::vector<DWORD> IndexIds(CStoreContext& context)
{
    std::vector<DWORD> ids;
    for (const auto& entry : context.Host().GetMailboxIndex().GetEntries())
        ids.push_back(entry->m_dwMailboxId);
    return ids;
}

// A failed save goes to the log and to the user, but does not stop the upgrade.
void Report(CStoreContext& context, std::vector<std::string>& log, const StoreFileResult& result,
            const char* what)
{
    if (!result) {
        log.push_back(std::string(what) + " could not be written: " + result.error().toString());
        context.User().ReportSaveFailure(result.error());
    }
}

// Old received-fax files that the converter could not turn into TIFF stay as they are; their
// parts keep naming them.
int LogOldFaxFiles(const CMailboxDoc& mailbox, std::vector<std::string>& log)
{
    int count = 0;
    for (const auto& folder : mailbox.GetFolders()) {
        for (const auto& message : folder->GetChildList()) {
            for (const auto& child : message->GetChildList()) {
                const auto* fax = dynamic_cast<const CFax*>(child.get());
                if (fax == nullptr)
                    continue;
                const QString path = QString::fromStdString(fax->m_strFaxFilename);
                if (QFileInfo(path).suffix().compare(QStringLiteral("kxx"), Qt::CaseInsensitive) ==
                    0) {
                    log.push_back("mailbox " + std::to_string(mailbox.GetMailboxId()) +
                                  ": old fax file " + path.toStdString() +
                                  " kept unconverted (it could not be converted)");
                    ++count;
                }
            }
        }
    }
    // For a merged mailbox, any count other than zero keeps its directory from being removed.
    return count;
}

// The messages of a mailbox numbered 10 or more go into the system mailbox, keeping their
// folders. A message the system mailbox cannot take stays where it was. TRUE when all moved.
bool DissolveInto(CMailboxDoc& mailbox, CMailboxDoc& system, std::vector<std::string>& log)
{
    bool all = true;
    for (const auto& folder : mailbox.GetFolders()) {
        // All children are detached before the loop, so putting one back into the same folder does
        // not alter the list being walked.
        for (std::unique_ptr<CTreeObject>& child : folder->DetachAllChildren()) {
            auto* message = dynamic_cast<CMessage*>(child.get());
            if (message == nullptr) {
                // A child that is not a message goes back to its folder and does not count against
                // the result.
                folder->AddChild(std::move(child));
                continue;
            }
            // Both numbers are remembered because they are overwritten before the system mailbox
            // has accepted the message.
            const DWORD holder = message->m_idHolderMailbox;
            const DWORD owner = message->GetHeader()->dwMailboxId;
            message->m_idHolderMailbox = kSystemMailbox;
            message->Refresh();
            message->GetHeader()->dwMailboxId = kSystemMailbox;
            // The dynamic_cast above has proved the type, so the static_cast is sound; release()
            // hands the ownership from child to moving.
            std::unique_ptr<CMessage> moving(static_cast<CMessage*>(child.release()));
            // Zero means the message was taken. Otherwise moving must still own it, since the
            // lines below restore its numbers and return it to its old folder.
            if (system.AddMessage(moving) == 0)
                continue;
            all = false;
            moving->m_idHolderMailbox = holder;
            moving->GetHeader()->dwMailboxId = owner;
            log.push_back("mailbox " + std::to_string(mailbox.GetMailboxId()) + ": message " +
                          std::to_string(moving->GetHeader()->dwMessageId) +
                          " kept: mailbox 0 has no folder of its kind");
            folder->AddChild(std::move(moving));
        }
    }
    return all;
}

void WriteLog(CStoreContext& context, const std::vector<std::string>& log)
{
    // A run with nothing to tell creates no log file.
    if (log.empty())
        return;
    QFile file(QString::fromStdString(
        storefiles::AppendPath(context.Host().GetDefaultDirectory(), "UPGRADE.LOG")));
    // Append keeps the lines of earlier runs. If the file cannot be opened, the caller still has
    // the lines from the return value.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    for (const std::string& line : log)
        file.write(QByteArray::fromStdString(line + '\n'));
}

} // namespace

std::string GetMailboxRecordPath(CStoreContext& context, DWORD mailboxId)
{
    char name[32];
    // Mailbox 12 gives "00000012.mbx". The largest 32-bit id has ten digits, which makes 14
    // characters and fits the buffer; the cast makes the argument match %lu.
    std::snprintf(name, sizeof name, "%08lu.mbx", static_cast<unsigned long>(mailboxId));
    return storefiles::AppendPath(context.Host().GetMailboxPath(mailboxId), name);
}

void UpdateMailboxFilename(CStoreContext& context, DWORD mailboxId)
{
    CMailboxIndex& index = context.Host().GetMailboxIndex();
    // An id that the index does not hold changes nothing and leaves the index unmarked.
    if (CMailboxIndexEntry* entry = index.FindEntry(mailboxId)) {
        entry->m_strFilename = GetMailboxRecordPath(context, mailboxId);
        index.SetModified();
    }
}

std::vector<std::string> UpgradeMailboxesFrom18To20(CStoreContext& context)
{
    std::vector<std::string> log;
    CStoreHost& host = context.Host();
    CMailboxIndex& index = host.GetMailboxIndex();
    CMailboxData& data = host.GetMailboxData();

    // The global data as the old release left them: handing an old index's counters over may
    // save the global data before they are read.
    CMailboxData before(context, QFileInfo(data.GetPath()).completeBaseName(), FALSE);
    // When this load fails, the counters of this copy are left out of the comparison below.
    const bool hadData = static_cast<bool>(before.Load());
    if (auto loaded = index.Load(); !loaded) {
        log.push_back("the mailbox index could not be read: " + loaded.error().toString());
        WriteLog(context, log);
        return log;
    }
    // No mailboxes means nothing to upgrade, and the log goes back empty.
    if (index.IsEmpty())
        return log;
    // An old index handed its counters to the global data; the data's own file may hold other
    // ones, and ids must never repeat: the largest of each counts on.
    LONG first = data.GetFirstCounter();
    // The counters are read into locals now because the Load further down may replace those held
    // in data.
    LONG messageId = data.GetMessageIdCounter();
    LONG componentId = data.GetComponentIdCounter();
    if (hadData) {
        first = std::max(first, before.GetFirstCounter());
        messageId = std::max(messageId, before.GetMessageIdCounter());
        componentId = std::max(componentId, before.GetComponentIdCounter());
    }
    // The previous release may have kept no global data file at all (its index held the
    // counters): that is no damage.
    if (auto loaded = data.Load();
        !loaded && loaded.error().cause != StoreFileError::Cause::FileNotFound) {
        log.push_back("the global mailbox data could not be read: " + loaded.error().toString());
        WriteLog(context, log);
        return log;
    }
    // The maximum is taken again after Load. With 120 carried over and 95 just read from the file,
    // 120 is set, so ids between the two are not given out a second time.
    data.SetCountersFromOldIndex(std::max(first, data.GetFirstCounter()),
                                 std::max(messageId, data.GetMessageIdCounter()),
                                 std::max(componentId, data.GetComponentIdCounter()),
                                 static_cast<WORD>(data.GetReserved1()));

    const std::vector<DWORD> ids = IndexIds(context);
    for (DWORD id : ids)
        UpdateMailboxFilename(context, id);
    data.SetModified(TRUE);
    index.SetModified();
    // Both files are written before the mailboxes are opened for changes, so the settled counters
    // and new record names do not depend on the rest of the run finishing.
    Report(context, log, data.Save(), "the global mailbox data");
    Report(context, log, index.Save(), "the mailbox index");

    // Parts of the dissolved mailboxes copy their files into mailbox 0's directory as they open.
    QDir().mkpath(QString::fromStdString(host.GetMailboxPath(kSystemMailbox)));
    // Mailbox 0 stays open for the whole loop because each merged mailbox delivers into it. When
    // the loop reaches id 0, its own open and close are nested inside this pair. If the open
    // fails, no mailbox is merged.
    CMailboxDoc* system = CMailboxDoc::OpenMailbox(context, kSystemMailbox, FALSE);
    if (system != nullptr)
        system->SetModifiedFlag();
    // The dissolved mailboxes, and whether their directory can go (old fax files still lie there).
    std::vector<std::pair<DWORD, bool>> dissolved;
    for (DWORD id : ids) {
        CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, id, FALSE);
        if (mailbox == nullptr) {
            log.push_back("mailbox " + std::to_string(id) + " could not be opened; left as it is");
            continue;
        }
        mailbox->SetModifiedFlag();
        // This must come before the merge, because afterwards the mailbox no longer holds the
        // moved messages whose fax parts are counted.
        const int oldFaxFiles = LogOldFaxFiles(*mailbox, log);
        if (id != kSystemMailbox && system != nullptr) {
            // Automatic saving is off during the deletion, and the former setting is put back
            // rather than simply switched on. The deletion precedes DissolveInto, which brings
            // this mailbox's own messages over.
            const BOOL autosave = system->GetAutoSave();
            system->SetAutoSave(FALSE);
            system->DeleteMessagesOfMailbox(id);
            system->SetAutoSave(autosave);
        }
        if (CFolder* faxOnDemand = mailbox->GetFolder(CFolder::kFaxOnDemand)) {
            if (mailbox->GetFolder(CFolder::kDrafts) != nullptr) {
                // Each successful move takes the first message out of the list, so the loop looks
                // at the front again. It ends when the folder is empty, when the first child is
                // not a message, or when a move is refused; without the break a refused message
                // would stay in front and the loop would not end.
                while (CMessage* message = faxOnDemand->GetChildList().empty()
                                               ? nullptr
                                               : dynamic_cast<CMessage*>(
                                                     faxOnDemand->GetChildList().front().get())) {
                    if (mailbox->MoveMessage(message->GetHeader()->dwMessageId, CFolder::kDrafts) !=
                        0)
                        break;
                }
            }
            // The folder goes only when it is empty, so messages that could not move, or had no
            // Drafts folder to move to, are not deleted with it.
            if (faxOnDemand->GetChildList().empty())
                mailbox->DeleteFolder(faxOnDemand);
            else
                log.push_back("mailbox " + std::to_string(id) +
                              ": Fax on Demand kept, its messages could not move to Drafts");
        }
        if (id >= kFirstDissolved) {
            // Messages that were in Fax on Demand have already moved to Drafts at this point, so
            // they are merged as drafts. The mailbox is only noted here; its entry and directory
            // go after it has been closed.
            if (system != nullptr && DissolveInto(*mailbox, *system, log))
                dissolved.push_back({id, oldFaxFiles == 0});
            else
                log.push_back("mailbox " + std::to_string(id) +
                              " kept: not all of its messages could move to mailbox 0");
        }
        CMailboxDoc::CloseMailbox(context, id);
    }
    if (system != nullptr)
        CMailboxDoc::CloseMailbox(context, kSystemMailbox);

    // Only a mailbox whose messages are all in mailbox 0 goes, with its directory.
    for (const auto& [id, removeDirectory] : dissolved) {
        const QString dir = QString::fromStdString(host.GetMailboxPath(id));
        // The entry goes even when the directory stays for its old fax files.
        index.RemoveEntry(id);
        if (removeDirectory && QFileInfo(dir).isDir())
            QDir(dir).removeRecursively();
        log.push_back("mailbox " + std::to_string(id) + " merged into mailbox 0" +
                      (removeDirectory ? "" : "; its directory keeps the old fax files"));
    }

    // The counters are set to the values they have by now; what differs from the earlier call is
    // the last argument, 0 instead of the value that was loaded.
    data.SetCountersFromOldIndex(data.GetFirstCounter(), data.GetMessageIdCounter(),
                                 data.GetComponentIdCounter(), 0);
    Report(context, log, data.Save(), "the global mailbox data");
    index.SetModified();
    // This second save writes the index without the merged mailboxes.
    Report(context, log, index.Save(), "the mailbox index");
    WriteLog(context, log);
    return log;
}

UpgradeFolders UpgradeFoldersOf(const CStoreContext& context)
{
    // The order matters: the data directory comes first, then mailbox 0's directory, as the path
    // functions read them from data and system.
    return {context.Host().GetDefaultDirectory(), context.Host().GetMailboxPath(kSystemMailbox)};
}

// Only the last directory and the file name survive. With "/data" as the data directory,
// "C:\Fax\00000012.mbx\a.tif" becomes "/data/00000012.mbx/a.tif"; both kinds of slash are accepted
// because stored paths may use either.
std::string ReRootComponentPath(const std::string& dataDir, const std::string& path)
{
    const auto last = path.find_last_of("/\\");
    // The test for 0 also keeps last - 1 below from wrapping around. "a.tif", "/a.tif" and
    // "12.mbx/a.tif" all give an empty result, since each lacks a directory with a separator
    // before it.
    if (last == std::string::npos || last == 0)
        return {};
    const auto before = path.find_last_of("/\\", last - 1);
    if (before == std::string::npos)
        return {};
    const std::string dirName = path.substr(before + 1, last - before - 1);
    return storefiles::AppendPath(dataDir, dirName + '/' + path.substr(last + 1));
}

std::string UpgradeComponentPath(const UpgradeFolders& folders, const std::string& path,
                                 const std::string& extension)
{
    // A part without a file keeps its empty path.
    if (path.empty())
        return path;
    const std::string rerooted = ReRootComponentPath(folders.data, path);
    if (rerooted.empty())
        return rerooted;
    // The mailbox number: the directory's name without its ".mbx".
    const QString dirName = QFileInfo(QString::fromStdString(rerooted)).dir().dirName();
    int mailbox = 0;
    // "00000012.mbx" loses four characters and reads as 12; %d is decimal, so leading zeros do no
    // harm. The min keeps the cut within a shorter name, and a name without leading digits leaves
    // 0, which counts as a mailbox that stays.
    std::sscanf(dirName.chopped(std::min<qsizetype>(4, dirName.size())).toStdString().c_str(), "%d",
                &mailbox);
    if (mailbox < static_cast<int>(kFirstDissolved))
        return rerooted;
    // The directory of a dissolved mailbox goes: its files move into mailbox 0.
    const auto target = storefiles::MakeUniqueFile(folders.system, extension);
    if (!target)
        return rerooted;
    // The old file is removed only after a complete copy. On failure the new name is cleared away
    // and the path of the old file is returned.
    if (!storefiles::CopyFileWithTimes(rerooted, *target)) {
        QFile::remove(QString::fromStdString(*target));
        return rerooted;
    }
    QFile::remove(QString::fromStdString(rerooted));
    return *target;
}

std::string UpgradeFaxPath(const UpgradeFolders& folders, const std::string& path)
{
    const bool oldFormat = QFileInfo(QString::fromStdString(path))
                               .suffix()
                               .compare(QStringLiteral("kxx"), Qt::CaseInsensitive) == 0;
    if (!oldFormat)
        return UpgradeComponentPath(folders, path, "TIF");
    const std::string rerooted = ReRootComponentPath(folders.data, path);
    COldFaxConverter* converter = COldFaxConverter::Installed();
    // Without a converter the part keeps its old file under the re-rooted path, where
    // LogOldFaxFiles finds it by its extension.
    if (rerooted.empty() || converter == nullptr)
        return rerooted;
    const COldFaxConverter::Conversion conversion = converter->ConvertToTiff(rerooted);
    // Nothing converted: the part keeps its old file. Partly converted: the part shows what
    // could be read, and the old file stays beside it so that nothing of it is lost.
    if (conversion.nPagesWritten == 0)
        return rerooted;
    if (conversion.nPagesWritten == conversion.nPagesDeclared)
        QFile::remove(QString::fromStdString(rerooted));
    // The new TIFF takes the same way as an ordinary fax image, so from a mailbox numbered 10 or
    // more it is brought into mailbox 0's directory.
    return UpgradeComponentPath(folders, conversion.strPath, "TIF");
}

std::string UpgradeTextPath(const UpgradeFolders& folders, const std::string& path)
{
    const std::string plain = ReRootComponentPath(folders.data, path);
    // The length test keeps the subtraction below from wrapping around.
    if (plain.empty() || plain.size() < 4)
        return plain;
    // The last four characters are taken as the extension with its dot:
    // "/data/00000003.mbx/note.txt" gives "/data/00000003.mbx/note.rtf".
    std::string rich = plain.substr(0, plain.size() - 4) + ".rtf";
    kxhelpConvertASCIItoRTF(plain, rich);
    const QString dirName = QFileInfo(QString::fromStdString(plain)).dir().dirName();
    int mailbox = 0;
    std::sscanf(dirName.chopped(std::min<qsizetype>(4, dirName.size())).toStdString().c_str(), "%d",
                &mailbox);
    if (mailbox >= static_cast<int>(kFirstDissolved)) {
        const auto target = storefiles::MakeUniqueFile(folders.system, "RTF");
        // After a successful copy, rich names the file in mailbox 0, and the existence test below
        // looks at that one.
        if (target && storefiles::CopyFileWithTimes(rich, *target)) {
            QFile::remove(QString::fromStdString(rich));
            rich = *target;
        } else if (target) {
            QFile::remove(QString::fromStdString(*target));
        }
    }
    // The plain text goes only when the rich text is really there. A source already named ".rtf"
    // gives the same path for both, and removing it would delete the result.
    if (plain != rich && storefiles::FileExists(rich))
        QFile::remove(QString::fromStdString(plain));
    return rich;
}
