/*
 * Keeps one mailbox's record and folders in memory and in step with its file on disk. Load reads
 * the file together with its journal, or offers a new record when that fails, then checks the
 * password and adds absent standard folders. Changes run through Changed to HandOverSave, which
 * serializes the whole document and passes the bytes to the save queue; the result returns through
 * SaveCameBack, where a failure marks the document modified again. Callbacks and the fold timer
 * hold a pointer to the document, so the destructor drains the queue before the folders go.
 */
#include "store/CMailboxDoc.h"

#include "platform/file/CDurableFile.h"
#include "platform/kxhelp/CSettings.h"
#include "resources/module/StoreIds.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxIndex.h"
#include "store/CMsgComponent.h"
#include "store/CSaveQueue.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreUser.h"
#include "store/MailboxPassword.h"
#include "store/MailboxUpgrade.h"
#include "store/RecordJournal.h"
#include "store/StoreClasses.h"
#include "store/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstring>
#include <system_error>
#include <utility>

// The 7 equals kSchema in the header, the number Load compares a file's layout with, so the two
// have to be raised together.
KX_IMPLEMENT_SERIAL_TOP(CMailboxDoc, 7)

int CMailboxDoc::s_nLoadDepth = 0;

namespace {

// Pairs a folder type with the string resource of its name. The type decides whether a mailbox
// already has the folder; the name is used just when one is created.
struct StandardFolder
{
    DWORD type;
    UINT nameId;
};
// In the order in which a new mailbox gets them.
constexpr StandardFolder kStandardFolders[] = {
    {CFolder::kInbox, IDS_FOLDER_INBOX},        {CFolder::kOutbox, IDS_FOLDER_OUTBOX},
    {CFolder::kSentMail, IDS_FOLDER_SENT_MAIL}, {CFolder::kDeleted, IDS_FOLDER_DELETED},
    {CFolder::kDrafts, IDS_FOLDER_DRAFTS},      {CFolder::kConversation, IDS_FOLDER_CONVERSATION},
};

// Raises the load depth for one load; loads inside another load report nothing.
class LoadDepth
{
public:
    // m_depth keeps the value after the increment: the outermost load gets 1 and is not nested,
    // and the load OfferRecreate starts inside it gets 2 and is.
    explicit LoadDepth(int& depth) : m_depth(++depth), m_counter(depth) {}
    // Being a destructor, this lowers the counter on every way out of Load, early returns
    // included; otherwise the next load would count as nested and offer nothing.
    ~LoadDepth() { --m_counter; }
    LoadDepth(const LoadDepth&) = delete;
    LoadDepth& operator=(const LoadDepth&) = delete;
    bool Nested() const { return m_depth > 1; }

private:
    int m_depth;
    int& m_counter;
};

// Switches a document's autosave off for a scope and puts it back.
class AutoSaveOff
{
public:
    // The earlier setting is remembered rather than assumed to be on, so scopes can nest: an inner
    // one that found autosave off leaves it off.
    explicit AutoSaveOff(CMailboxDoc& doc) : m_doc(doc), m_bWas(doc.GetAutoSave())
    {
        doc.SetAutoSave(FALSE);
    }
    ~AutoSaveOff() { m_doc.SetAutoSave(m_bWas); }
    AutoSaveOff(const AutoSaveOff&) = delete;
    AutoSaveOff& operator=(const AutoSaveOff&) = delete;

private:
    CMailboxDoc& m_doc;
    BOOL m_bWas;
};

// Builds the 44-byte block by offset: three 4-byte values at 0, 4 and 8, then the rectangle at 28,
// whose four 4-byte values end exactly at 44. Bytes 12 to 27 stay zero from the initialization.
// HasDefaultPlacement compares whole blocks, so the result must be the same on each call.
CMailboxDoc::WindowPlacement defaultPlacement()
{
    CMailboxDoc::WindowPlacement placement{};
    const DWORD fields[] = {CMailboxDoc::kPlacementSize, 0, 1 /* SW_SHOWNORMAL */};
    std::memcpy(placement.data(), fields, sizeof fields);
    const LONG normal[] = {100, 100, 600, 400};
    std::memcpy(placement.data() + 28, normal, sizeof normal);
    return placement;
}

} // namespace

std::string DefaultCoverPagePath(const CSettings& settings, const std::string& name)
{
    return storefiles::AppendPath(settings.GetDefaultCoverPageDir(), name);
}

std::string FindCoverPage(const CSettings& settings, const std::string& stored)
{
    // Empty and relative paths go back untouched, as does an absolute path whose file is still
    // there; the search below is for absolute paths that lead nowhere.
    if (stored.empty() || stored.front() != '/' || storefiles::FileExists(stored))
        return stored;
    // For example a missing "/old/covers/Plain.kxp" is looked for as "Plain.kxp" in the default
    // folder. If that is absent too, the stored path is returned, so the caller still sees what
    // was set.
    std::string moved = DefaultCoverPagePath(settings, storefiles::FileNamePart(stored));
    return storefiles::FileExists(moved) ? moved : stored;
}

// Takes the path and name from the mailbox index and fills in defaults without reading the record
// file; Load does that. The id goes into the record here because a failed load needs it to make a
// new one.
CMailboxDoc::CMailboxDoc(CStoreContext& context, DWORD mailboxId, BOOL autosave)
    : m_context(context), m_bAutoSave(autosave)
{
    const CMailboxIndex& index = context.Host().GetMailboxIndex();
    m_strFilePath = index.GetMailboxFilename(mailboxId);
    m_strRecordQuality = context.Settings().GetDefaultRecordQuality();
    m_strDefaultCoverPage = DefaultCoverPagePath(context.Settings(), "Default Cover Page.kxp");
    m_strFaxBackCoverPage = DefaultCoverPagePath(context.Settings(), "FaxBack Cover Page.kxp");
    m_Rec.idMailbox = mailboxId;
    m_Rec.strUserName = index.GetMailboxName(mailboxId);
    m_Owner.strName = m_Rec.strUserName;
    SetDefaultPlacement();
}

CMailboxDoc::~CMailboxDoc()
{
    // The timer goes first, since its slot calls FoldJournal on this document and must not start a
    // fold while the document is being taken down.
    m_pFoldTimer.reset();
    const QString path = QString::fromStdString(m_strFilePath);
    // Nothing handed over may come back to a document that is gone; what the load left to be
    // adopted is not waited for.
    CSaveQueue::Instance().DropAdoption(path);
    // Lets the results of earlier saves arrive while the members they touch still exist. A failed
    // one sets the modified flag, so the save below writes that content once more.
    CSaveQueue::Instance().Flush(path);
    // The journal goes into the file: a version of the program that knows no journal reads the
    // file alone.
    if (QFileInfo::exists(recordjournal::JournalPath(path)))
        m_bModified = TRUE;
    if (auto saved = SaveAndWait(CSaveQueue::Form::Whole); !saved)
        m_context.User().ReportSaveFailure(saved.error());
    CSaveQueue::Instance().ForgetFile(path);
    if (m_bKeepsRoom)
        CSaveQueue::Instance().ForgetRoom(path);
    // The folders are part of what the save above serializes, so they can go only after it.
    DeleteAllFolders();
}

void CMailboxDoc::SetDefaultPlacement()
{
    m_Placement = defaultPlacement();
}

bool CMailboxDoc::HasDefaultPlacement() const
{
    return m_Placement == defaultPlacement();
}

// Sorts a file error by what may follow: Missing and Damaged can lead to a new record, while
// Unusable ends the attempt, because the file itself may be in order. The switch has no default,
// so a compiler can warn when a new cause is added; the return after it covers values outside the
// enumeration.
CMailboxDoc::Damage CMailboxDoc::Classify(const StoreFileError& error)
{
    switch (error.cause) {
    case StoreFileError::Cause::FileNotFound:
    case StoreFileError::Cause::BadPath:
        return Damage::Missing;
    case StoreFileError::Cause::Damaged:
        return Damage::Damaged;
    case StoreFileError::Cause::AccessDenied:
    case StoreFileError::Cause::DiskFull:
    case StoreFileError::Cause::ReadFailed:
    case StoreFileError::Cause::WriteFailed:
    case StoreFileError::Cause::TooLarge:
        return Damage::Unusable;
    }
    return Damage::Unusable;
}

// A successful load sets up the later saves, a failed one restores the record and goes to
// OfferRecreate. FALSE can also mean a failed password check, after the content has been read, so
// the caller must not use the document then.
BOOL CMailboxDoc::Load(BOOL checkPassword)
{
    LoadDepth depth(s_nLoadDepth);
    m_bPasswordUpgraded = FALSE;
    m_bUpgradeFilesPending = FALSE;
    // Reading overwrites the record field by field. The copy brings back the id and name, which
    // OfferRecreate needs to find and rebuild the right mailbox.
    const MAILBOX_RECORD before = m_Rec;
    const QString path = QString::fromStdString(m_strFilePath);
    ArchiveBytes::Shape shape;
    BOOL journalRead = FALSE;
    StoreFileResult loaded = LoadWithJournal(path, shape, journalRead);
    // A file of an older layout is kept as it is before anything saves it in the current one.
    if (loaded && m_wLoadedSchema < kSchema)
        loaded = KeepOldLayoutFile();
    BOOL result = TRUE;
    if (loaded) {
        // What a journal left by a crash holds goes into the file at the next save, a whole one
        // (the file read anew has no base in the save queue).
        m_bModified = m_bPasswordUpgraded || journalRead;
        // The first save makes room for as much at once; a large mailbox's saves write into a
        // room the save queue keeps while the document lives.
        m_LastSaveShape = shape;
        // The exchange asks for the room a single time, however often the document is loaded. The
        // threshold is 1 << 20, so content of 1,048,576 bytes or more qualifies.
        if (shape.written >= kKeptRoomFrom && !std::exchange(m_bKeepsRoom, TRUE))
            CSaveQueue::Instance().KeepRoom(path, shape);
        // What the file holds as it was read is the base of the changes to come.
        if (!m_bModified && !m_bUpgradeFilesPending && m_wLoadedSchema == kSchema)
            AdoptLoadedFile(path);
    } else {
        // What a failed load read so far is not the mailbox.
        m_Rec = before;
        DeleteAllFolders();
        m_bUpgradeFilesPending = FALSE;
        // Ends the recursion: if the record just made by OfferRecreate cannot be read either, the
        // inner load gives up here instead of asking the user again.
        if (depth.Nested())
            return FALSE;
        result = OfferRecreate(loaded.error());
    }
    // An offered new record is loaded with Load(FALSE), so the password is checked here, in the
    // outer call, for both ways of getting a mailbox.
    if (result && checkPassword && !CheckPassword())
        return FALSE;
    // Folders added here leave the document modified but start no save of their own; a later save
    // takes them along.
    if (result)
        CreateStandardFolders();
    if (result && journalRead && m_bAutoSave)
        SaveInBackground();
    return result;
}

// Has three outcomes: no usable replay, so the record file is read alone; a journal already folded
// into the file, which is removed; or changes applied on top of the file, with journalRead set so
// that Load marks the document modified.
StoreFileResult CMailboxDoc::LoadWithJournal(const QString& path, ArchiveBytes::Shape& shape,
                                             BOOL& journalRead)
{
    // The shape can be taken only after Serialize has run through the archive, as it describes
    // what was loaded.
    const auto read = [&](CArchive& ar) {
        Serialize(ar);
        shape = ar.LoadedShape();
    };
    // Never an older state than the one handed over to be saved; what the file holds is read
    // anew.
    CSaveQueue::Instance().ForgetFile(path);
    auto replay = recordjournal::ReadWithChanges(path);
    if (!replay || !replay.value())
        return LoadArchiveFile(path, StoreClasses(), read);
    const QString journal = recordjournal::JournalPath(path);
    if (replay.value()->folded) {
        // The record file holds every change: the journal goes, or later changes would follow it.
        if (auto removed = kx::RemoveFileDurably(journal); !removed)
            return kx::fail(StoreFileError{StoreFileError::Cause::WriteFailed, ArchiveError::None,
                                           journal,
                                           QString::fromStdString(removed.error().toString())});
        // journalRead stays FALSE here: the file already holds this content, so the journal alone
        // gives no reason to save.
        return LoadArchiveBytes(path, std::move(replay.value()->content), StoreClasses(), read);
    }
    journalRead = TRUE;
    if (const std::optional<std::string>& damage = replay.value()->damage) {
        const std::optional<std::string> keptAs = MoveDamagedFileAside(journal.toStdString());
        // Without its journal set aside the mailbox is not opened: WriteFailed is classified as
        // Unusable, so the user gets a warning and neither the file nor the journal is replaced.
        if (!keptAs)
            return kx::fail(
                StoreFileError{StoreFileError::Cause::WriteFailed, ArchiveError::None, journal});
        m_context.Services().ReportError(
            "The changes to mailbox \"" + m_Rec.strUserName +
            "\" kept beside its file cannot all be read: " + journal.toStdString() + ": " +
            *damage + ". The " + std::to_string(replay.value()->applied) +
            " changes before it are in the mailbox; the journal is kept as " + *keptAs + ".");
    }
    return LoadArchiveBytes(path, std::move(replay.value()->content), StoreClasses(), read);
}

// Decides by the kind of damage whether a new record may be made, and makes it at most once per
// outer load. A damaged file must first be moved aside; if that fails, nothing is created over it.
BOOL CMailboxDoc::OfferRecreate(const StoreFileError& error)
{
    m_context.User().PlayErrorSound();
    BOOL recreate = FALSE;
    Damage damage = Classify(error);
    // The index may name another file than the mailbox's own (its entry damaged): a new record
    // goes to the mailbox's own place, so what lies there is kept first, as a damaged file is.
    std::string damagedPath = m_strFilePath;
    if (damage == Damage::Missing) {
        const std::string own = GetMailboxRecordPath(m_context, m_Rec.idMailbox);
        // Paths are compared in cleaned form, so "box//a" and "box/./a" count as the same file and
        // are not taken for a wrong index entry.
        const auto same = [](const std::string& a, const std::string& b) {
            return QDir::cleanPath(QString::fromStdString(a)) ==
                   QDir::cleanPath(QString::fromStdString(b));
        };
        if (!same(own, m_strFilePath) && storefiles::FileExists(own)) {
            damage = Damage::Damaged;
            damagedPath = own;
        }
    }
    switch (damage) {
    case Damage::Missing:
        // The system mailbox is made anew after a warning, without a question; for another mailbox
        // the user may decline, and it then stays closed.
        if (m_Rec.idMailbox == GetDefaultMailboxId(m_context.Settings())) {
            m_context.User().ShowWarning(IDS_MISSING_SYSTEM_MAILBOX);
            recreate = TRUE;
        } else {
            recreate = m_context.User().AskYesNo(IDS_RECREATE_MAILBOX);
        }
        break;
    case Damage::Damaged: {
        // The damaged file is kept for whoever can rescue it, and the component files stay
        // where they are; a new empty record only with the user's consent.
        const std::optional<std::string> keptAs = MoveDamagedFileAside(damagedPath);
        if (!keptAs) {
            m_context.User().ShowWarning(IDS_MAILBOX_FILE_ERROR);
            return FALSE;
        }
        recreate = m_context.User().AskNewRecordAfterDamage(
            m_Rec.idMailbox, m_Rec.idMailbox == GetDefaultMailboxId(m_context.Settings()), *keptAs);
        break;
    }
    case Damage::Unusable:
        m_context.User().ShowWarning(IDS_MAILBOX_FILE_ERROR);
        return FALSE;
    }
    // The order matters: Recreate runs only with consent, and the load only after the new record
    // exists. That load runs at depth 2, as the outer Load is still active.
    return recreate && Recreate() && Load(FALSE);
}

// Picks the first free name: "x" becomes "x.damaged", then "x.damaged-2", "x.damaged-3" and so on,
// so files kept earlier are not replaced. An empty result means the move failed, and both callers
// then stop.
std::optional<std::string> CMailboxDoc::MoveDamagedFileAside(const std::string& file)
{
    const QString path = QString::fromStdString(file);
    QString target = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-%1").arg(n);
    if (!kx::PutInPlaceDurably(path, target, kx::CDurableFile::Reporting::ByCaller,
                               kx::ExistingTarget::Keep))
        return std::nullopt;
    return target.toStdString();
}

StoreFileResult CMailboxDoc::KeepOldLayoutFile() const
{
    const QString path = QString::fromStdString(m_strFilePath);
    const QString kept = path + QStringLiteral(".schema%1").arg(m_wLoadedSchema);
    // A copy kept by an earlier load that saved nothing since holds the same bytes.
    if (QFileInfo::exists(kept))
        return {};
    if (auto copied = kx::CopyFileDurably(path, kept); !copied) {
        const QString system = copied.error().systemError != 0
                                   ? QString::fromStdString(std::generic_category().message(
                                         copied.error().systemError))
                                   : QString();
        return kx::fail(
            StoreFileError{StoreFileError::Cause::WriteFailed, ArchiveError::None, kept, system});
    }
    return {};
}

// Builds the new record from a fresh MAILBOX_RECORD, so the former settings are not carried over,
// just the id and the name. The host's calls return 0 on success. m_Rec is left as it is; the load
// that follows fills it.
BOOL CMailboxDoc::Recreate()
{
    DeleteAllFolders();
    CStoreHost& host = m_context.Host();
    MAILBOX_RECORD record;
    record.idMailbox = m_Rec.idMailbox;
    // The directory and whatever component files are in it stay.
    if (host.CreateMailbox(record, TRUE, CStoreHost::CreateMode::KeepFiles) != 0)
        return FALSE;
    record.strUserName = m_Rec.strUserName;
    if (host.AddMailbox(record) != 0)
        return FALSE;
    // The new record lies where the index now names it, which the load after this reads.
    m_strFilePath = host.GetMailboxIndex().GetMailboxFilename(m_Rec.idMailbox);
    return TRUE;
}

// Serializes the document again straight after loading. Load calls this only for an unmodified
// document in the current layout, since otherwise the bytes would differ from the file and be a
// wrong base for later changes. If serializing fails, nothing is adopted and the load still
// counts.
void CMailboxDoc::AdoptLoadedFile(const QString& path)
{
    auto content = StoreArchive(path, [&](CArchive& ar) {
        ar.Reserve(m_LastSaveShape);
        Serialize(ar);
    });
    if (content)
        CSaveQueue::Instance().Adopt(path, std::move(content).value());
}

// The one place where content leaves for the save queue by a save. It does not look at the
// modified flag; callers decide whether a save is due. done is called without a test, so it must
// not be empty.
bool CMailboxDoc::HandOverSave(const std::function<void(const StoreFileResult&)>& done,
                               StoreFileError& error, CSaveQueue::Form form)
{
    const QString path = QString::fromStdString(m_strFilePath);
    auto content = StoreArchive(
        path,
        [&](CArchive& ar) {
            ar.Reserve(m_LastSaveShape);
            Serialize(ar);
        },
        CSaveQueue::Instance().TakeRoom(path));
    // Returns before any state changes: the document stays modified and a later save can try
    // again.
    if (!content) {
        error = content.error();
        return false;
    }
    m_LastSaveShape = content.value().shape();
    // Cleared before the queue gets the content, so a change made while the write is under way
    // sets the flag again and is not mistaken for saved.
    m_bModified = FALSE;
    m_bPasswordUpgraded = FALSE;
    if (!m_context.Host().IsUpgradingMailboxes()) {
        UpdateUnreadFlag();
        UpdateNextSendTime();
    }
    // A large mailbox's change may go to the journal: each one puts the fold off until the
    // journal has been quiet for a while.
    if (content.value().size() >= CSaveQueue::kJournalFrom) {
        if (!m_pFoldTimer) {
            m_pFoldTimer = std::make_unique<QTimer>();
            m_pFoldTimer->setSingleShot(true);
            QObject::connect(m_pFoldTimer.get(), &QTimer::timeout, [this] { FoldJournal(); });
        }
        // Starting a running timer restarts it: with changes at 0 and 40 seconds the fold comes at
        // 100 seconds, not at 60.
        m_pFoldTimer->start(kJournalQuietMs);
    }
    // SaveCameBack runs before done, so done already finds the modified and refused flags as the
    // result left them. A retry started from done depends on that.
    CSaveQueue::Instance().Save(
        path, std::move(content).value(),
        [this, done](const StoreFileResult& result) {
            SaveCameBack(result);
            done(result);
        },
        form);
    return true;
}

void CMailboxDoc::FoldJournal()
{
    // A change still to be handed over holds the fold off (it goes to the journal first), and so
    // does a call, which may be filing a message here.
    if (m_bModified || m_changeBatches.IsOpen() || !m_context.Services().IsCallHandlerIdle()) {
        // This method is public and may be called before a large save has made a timer; there is
        // then nothing to restart, and the call has no effect.
        if (m_pFoldTimer)
            m_pFoldTimer->start(kJournalQuietMs);
        return;
    }
    CSaveQueue::Instance().Fold(QString::fromStdString(m_strFilePath),
                                [this](const StoreFileResult& result) {
                                    SaveCameBack(result);
                                    if (!result)
                                        m_context.User().ReportSaveFailure(result.error());
                                });
}

void CMailboxDoc::SaveCameBack(const StoreFileResult& result)
{
    // What failed to reach the disk is still only in memory: the next save writes it (whole, the
    // save queue having given up the file's base).
    if (!result)
        m_bModified = TRUE;
    // Set anew by each result: a success clears it, and so does a failure of another kind, which
    // RetryRefusedSave therefore does not retry.
    m_bSaveRefused = !result && result.error().cause == StoreFileError::Cause::DiskFull;
}

BOOL CMailboxDoc::RetryRefusedSave(const std::function<void(const StoreFileResult&)>& then)
{
    if (!m_bSaveRefused || m_changeBatches.IsOpen())
        return FALSE;
    StoreFileError error{StoreFileError::Cause::WriteFailed, ArchiveError::None,
                         QString::fromStdString(m_strFilePath)};
    // If the content cannot be taken, no callback is queued, so then is told here. The refused
    // flag stays set in that case and a later call may try again. then must not be empty.
    if (!HandOverSave(then, error))
        then(kx::fail(error));
    return TRUE;
}

StoreFileResult CMailboxDoc::SaveModified()
{
    return SaveAndWait(CSaveQueue::Form::Changes);
}

// Flushes, hands over if modified, and flushes again, so the result is known on return. With
// nothing modified after the first flush it succeeds without writing.
StoreFileResult CMailboxDoc::SaveAndWait(CSaveQueue::Form form)
{
    const QString path = QString::fromStdString(m_strFilePath);
    // What was handed over before comes back first, so that this call's result is its own.
    CSaveQueue::Instance().Flush(path);
    // The result and error are created inside the function, so a repeated run starts afresh; the
    // failed run has set the modified flag again through SaveCameBack, which makes the repeat
    // write.
    return RetryWhileDiskFull(m_context, [&]() -> StoreFileResult {
        StoreFileResult saved;
        StoreFileError error{StoreFileError::Cause::WriteFailed, ArchiveError::None, path};
        if (m_bModified && !HandOverSave(
                               [&](const StoreFileResult& result) {
                                   if (!result && saved)
                                       saved = kx::fail(result.error());
                               },
                               error, form))
            return kx::fail(error);
        // The callback above refers to the local variable saved, so its result has to be in before
        // this function returns.
        CSaveQueue::Instance().Flush(path);
        return saved;
    });
}

// Unlike SaveAndWait it returns at once, and failures reach the user from the callback. A caller
// that needs the outcome passes then.
void CMailboxDoc::SaveInBackground(const std::function<void(const StoreFileResult&)>& then)
{
    if (!m_bModified) {
        // Already handed over (or on the disk): then waits for what is on its way.
        if (then)
            CSaveQueue::Instance().AfterSaves(QString::fromStdString(m_strFilePath), then);
        return;
    }
    StoreFileError error{StoreFileError::Cause::WriteFailed, ArchiveError::None, {}};
    const bool handedOver = HandOverSave(
        [this, then](const StoreFileResult& result) {
            // SaveCameBack has already marked the document modified, so the repeated call gets
            // past the check at the top and takes the content as it is now. then moves on to the
            // new attempt and hears the final outcome, not this failure.
            if (!result && result.error().cause == StoreFileError::Cause::DiskFull &&
                m_context.User().AskAfterDiskFull() == CStoreUser::DiskFullChoice::Retry) {
                SaveInBackground(then);
                return;
            }
            if (!result)
                m_context.User().ReportSaveFailure(result.error());
            if (then)
                then(result);
        },
        error);
    if (!handedOver) {
        m_context.User().ReportSaveFailure(error);
        if (then)
            then(kx::fail(error));
    }
}

// The flag is set even when no save follows, so with autosave off or a batch open the change still
// waits for the next save. A closing ChangeBatch comes back through this method.
void CMailboxDoc::Changed()
{
    m_bModified = TRUE;
    if (!m_changeBatches.Hold() && m_bAutoSave)
        SaveInBackground();
}

BOOL CMailboxDoc::CheckPassword()
{
    if (!m_Rec.bPasswordLocal)
        return TRUE;
    CStoreHost& host = m_context.Host();
    const std::string title = host.LoadString(IDS_PASSWORD_TITLE) + m_Rec.strUserName;
    // Copied so that the comparison handed to the user interface does not depend on the record
    // while the question is open.
    const std::string stored = m_Rec.strPassword;
    return m_context.User().VerifyPassword(
        title, IDS_WRONG_PASSWORD,
        [stored](const std::string& typed) { return ComparePassword(stored, typed); });
}

// Stores what MakePasswordHash returns, not the typed text. Whether opening asks for a password is
// decided by bPasswordLocal, which is not touched here.
void CMailboxDoc::SetPassword(const std::string& typed)
{
    m_Rec.strPassword = MakePasswordHash(typed);
    Changed();
}

CMailboxDoc* CMailboxDoc::OpenMailbox(CStoreContext& context, DWORD mailboxId, BOOL checkPassword)
{
    return context.Host().OpenMailbox(mailboxId, checkPassword);
}

void CMailboxDoc::CloseMailbox(CStoreContext& context, DWORD mailboxId)
{
    context.Host().CloseMailbox(mailboxId);
}

BOOL CMailboxDoc::IsMailboxOpen(CStoreContext& context, DWORD mailboxId)
{
    return context.Host().IsMailboxOpen(mailboxId);
}

// Checks first that the mailbox is open, so it does not load a closed one, then opens and closes
// it through the host to get the pointer with a balanced count. The pointer is borrowed: it is
// good only while another holder keeps the mailbox open.
CMailboxDoc* CMailboxDoc::GetOpenMailbox(CStoreContext& context, DWORD mailboxId)
{
    if (!IsMailboxOpen(context, mailboxId))
        return nullptr;
    CMailboxDoc* doc = OpenMailbox(context, mailboxId, FALSE);
    if (doc == nullptr)
        return nullptr;
    {
        // Autosave stays off during the close, and the guard restores it afterwards on the same
        // document, which the other holder's lock keeps alive.
        AutoSaveOff off(*doc);
        CloseMailbox(context, mailboxId);
    }
    return doc;
}

DWORD CMailboxDoc::GetDefaultMailboxId(const CSettings& settings)
{
    return static_cast<DWORD>(settings.GetConfigInt("DefaultMailboxId", 0));
}

std::string CMailboxDoc::GetDefaultCoverPage() const
{
    return FindCoverPage(m_context.Settings(), m_strDefaultCoverPage);
}

// Stops at the first unread incoming message in the Inbox; a mailbox without an Inbox counts as
// having none.
void CMailboxDoc::UpdateUnreadFlag()
{
    BOOL unread = FALSE;
    if (const CFolder* inbox = GetFolder(CFolder::kInbox)) {
        for (CFolder::Position pos = inbox->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
            const CMessage* message = inbox->GetNextMessage(pos);
            const auto* incoming = dynamic_cast<const CIncoming*>(message);
            if (message->GetType() == CIncoming::kType && incoming->m_IncomingRec.bUnread) {
                unread = TRUE;
                break;
            }
        }
    }
    CMailboxIndex& index = m_context.Host().GetMailboxIndex();
    // HandOverSave calls this for its saves outside an upgrade, so an unchanged flag must leave
    // the index and the displayed count alone.
    if (unread == index.GetUnread(m_Rec.idMailbox))
        return;
    index.SetUnread(m_Rec.idMailbox, unread);
    m_context.Host().UpdateMessageCount();
}

// Compares the new record field by field, so an identical one causes no save of the document.
// Values that the mailbox index also holds are updated there in the same pass, and a single
// Changed at the end covers all fields.
void CMailboxDoc::SetRecord(const MAILBOX_RECORD& in)
{
    CStoreHost& host = m_context.Host();
    CMailboxIndex& index = host.GetMailboxIndex();
    BOOL changed = FALSE;
    auto take = [&](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = TRUE;
        }
    };
    // The id comes first because the entry is still filed under the old one. Going from 3 to 7,
    // entry 3 is found and renumbered, and the later searches then find it under 7.
    if (in.idMailbox != m_Rec.idMailbox) {
        if (CMailboxIndexEntry* entry = index.FindEntry(m_Rec.idMailbox)) {
            entry->m_dwMailboxId = in.idMailbox;
            index.SetModified();
        }
        m_Rec.idMailbox = in.idMailbox;
        changed = TRUE;
        host.UpdateMessageCount();
    }
    if (in.strUserName != m_Rec.strUserName) {
        Rename(in.strUserName);
        changed = TRUE;
    }
    take(m_Rec.strMailboxDir, in.strMailboxDir);
    take(m_Rec.bLimitMessageLength, in.bLimitMessageLength);
    take(m_Rec.wMaxMessageLength, in.wMaxMessageLength);
    take(m_Rec.strGreetingFilename, in.strGreetingFilename);
    take(m_Rec.bAutoForward, in.bAutoForward);
    // A new forward address alone is a change as well: the save must not miss it.
    take(m_Rec.addrForward, in.addrForward);
    take(m_Rec.bDeleteAfterForward, in.bDeleteAfterForward);
    take(m_Rec.bAutoPrint, in.bAutoPrint);
    take(m_Rec.strReserved1, in.strReserved1);
    take(m_Rec.strPrinter, in.strPrinter);
    take(m_Rec.strReserved2, in.strReserved2);
    take(m_Rec.bDeleteAfterPrint, in.bDeleteAfterPrint);
    take(m_Rec.bReserved, in.bReserved);
    take(m_Rec.wReserved, in.wReserved);
    take(m_Rec.strReserved3, in.strReserved3);
    take(m_Rec.strReserved4, in.strReserved4);
    take(m_Rec.bReserved2, in.bReserved2);
    take(m_Rec.bFaxRetry, in.bFaxRetry);
    take(m_Rec.wFaxRetries, in.wFaxRetries);
    take(m_Rec.wFaxRetryInterval, in.wFaxRetryInterval);
    take(m_Rec.bStoreSentMail, in.bStoreSentMail);
    take(m_Rec.strPagerNumber, in.strPagerNumber);
    take(m_Rec.strPagerText, in.strPagerText);
    take(m_Rec.dwPagerAddressFlags, in.dwPagerAddressFlags);
    take(m_Rec.bPagerNotifyEmail, in.bPagerNotifyEmail);
    take(m_Rec.bPagerNotifyFax, in.bPagerNotifyFax);
    take(m_Rec.bPagerNotifyVoice, in.bPagerNotifyVoice);
    // Must stand before the reminder fields are taken below, or old and new would already be
    // equal. Turning the reminder on with an interval of 30 sets the countdown to 30, turning it
    // off sets it to 0; an unchanged reminder keeps its running countdown.
    if (in.bPagerReminder != m_Rec.bPagerReminder ||
        in.wPagerReminderInterval != m_Rec.wPagerReminderInterval) {
        if (CMailboxIndexEntry* entry = index.FindEntry(m_Rec.idMailbox)) {
            entry->m_wPagerCountdown = in.bPagerReminder ? in.wPagerReminderInterval : 0;
            index.SetModified();
        }
    }
    take(m_Rec.bPagerReminder, in.bPagerReminder);
    take(m_Rec.bPagerNotifyWithCallerId, in.bPagerNotifyWithCallerId);
    take(m_Rec.wPagerReminderInterval, in.wPagerReminderInterval);
    take(m_Rec.wPagerTiming, in.wPagerTiming);
    take(m_Rec.wPagerTiming2, in.wPagerTiming2);
    take(m_Rec.bPasswordLocal, in.bPasswordLocal);
    take(m_Rec.bPasswordPhone, in.bPasswordPhone);
    take(m_Rec.strPassword, in.strPassword);
    // Compared by hand for the same reason: once take has copied the address, the difference that
    // tells the index to follow would be gone.
    if (in.strEmailAddress != m_Rec.strEmailAddress) {
        if (CMailboxIndexEntry* entry = index.FindEntry(m_Rec.idMailbox)) {
            entry->m_strEmailAddress = in.strEmailAddress;
            index.SetModified();
        }
    }
    take(m_Rec.strEmailAddress, in.strEmailAddress);
    take(m_Rec.wReserved2, in.wReserved2);
    if (auto saved = index.Save(); !saved)
        m_context.User().ReportSaveFailure(saved.error());
    if (changed)
        Changed();
}

// Updates the index entry and saves the index, then the record. A missing entry is skipped and the
// record is renamed all the same.
int CMailboxDoc::Rename(const std::string& name)
{
    if (name == m_Rec.strUserName)
        return 0;
    CStoreHost& host = m_context.Host();
    CMailboxIndex& index = host.GetMailboxIndex();
    if (CMailboxIndexEntry* entry = index.FindEntry(m_Rec.idMailbox)) {
        entry->m_strName = name;
        index.SetModified();
        if (auto saved = index.Save(); !saved)
            m_context.User().ReportSaveFailure(saved.error());
    }
    m_Rec.strUserName = name;
    // Only marks the document, so a direct caller has to see to the save; SetRecord does so with
    // its final Changed.
    m_bModified = TRUE;
    host.UpdateMessageCount();
    host.UpdateAllMailboxFrames();
    return 0;
}

void CMailboxDoc::CreateStandardFolders()
{
    // AddFolder ends in Changed, which with autosave on would start a save for each folder added.
    AutoSaveOff off(*this);
    CStoreHost& host = m_context.Host();
    for (const auto& standard : kStandardFolders) {
        if (GetFolder(standard.type) != nullptr)
            continue;
        std::string name = host.LoadString(standard.nameId);
        // A name that cannot be loaded leaves its folder out for now; the next successful load
        // finds the type absent and tries again.
        if (name.empty())
            continue;
        FOLDER_RECORD record;
        record.dwFolderType = standard.type;
        record.dwMailboxId = m_Rec.idMailbox;
        record.strName = std::move(name);
        AddFolder(std::make_unique<CFolder>(m_context, record));
    }
}

// Takes ownership and appends without looking for a folder of the same type. GetFolder returns the
// first match, so a second one of that type would not be found through it.
void CMailboxDoc::AddFolder(std::unique_ptr<CFolder> folder)
{
    folder->SetContext(m_context);
    m_Folders.push_back(std::move(folder));
    Changed();
}

// Pointers to folders, messages or parts obtained earlier are invalid after this. It does not mark
// the document modified, since it serves to clear memory before a load, a new record or
// destruction.
void CMailboxDoc::DeleteAllFolders()
{
    m_Folders.clear();
}

CFolder* CMailboxDoc::GetFolder(DWORD folderType) const
{
    for (const auto& folder : m_Folders) {
        if (folder->GetRecord().dwFolderType == folderType)
            return folder.get();
    }
    return nullptr;
}

// Uses the directory named in the record, which is a setting of its own and not derived from the
// record file's path.
std::optional<std::string> CMailboxDoc::GetUniqueFilename(const std::string& ext) const
{
    return storefiles::MakeUniqueFile(m_Rec.strMailboxDir, ext);
}

void CMailboxDoc::RemoveComponent(CMsgComponent* component)
{
    CTreeObject* message = component->GetParent();
    // A part outside a message has nothing to be taken out of; its files are left alone too.
    if (message == nullptr)
        return;
    // The files go first, while the part still exists to name them; taking it out of its message
    // deletes it.
    component->DeleteFiles();
    message->RemoveChild(component);
    Changed();
}

// Asks the folders in turn; RemoveChild returns 0 where the message was found. It returns at once
// then, as the message is gone and must not be passed on to the next folder. A message in none of
// them changes nothing.
void CMailboxDoc::RemoveMessage(CMessage* message)
{
    for (const auto& folder : m_Folders) {
        if (folder->RemoveChild(message) == 0) {
            Changed();
            return;
        }
    }
}
