// CMailboxDoc: one mailbox in memory: its settings record, owner details, mailbox-window state
// and folders, read from and written to the mailbox's record file.
//
// The application's mailbox manager makes each document once per open mailbox and holds it by
// a lock count (m_iLockCount); everything else reaches a document through the manager
// (OpenMailbox/CloseMailbox, or GetOpenMailbox for one already open). The document owns its
// folders, which own the messages, which own their components; component files lie beside the
// record file in the mailbox directory. Every change marks the document modified and, with
// autosave, saves it at once: the document takes its content and the save queue (CSaveQueue)
// writes a small mailbox's whole record file atomically, a large one's changes into the journal
// beside the file (RecordJournal.h), folded into the file when the journal has grown, once it has
// been quiet for a while and when the document closes; a failed save leaves what was on the disk
// whole and the document modified. A large mailbox's file, once loaded, is the journal's base
// (the save queue checks in the background that the file holds what was loaded), so that even the
// first change goes to the journal. A load applies what a journal left by a crash holds. The
// settings are private behind their accessors (the record as a whole through GetRecord/SetRecord),
// so no change can pass the save unseen. The file format is in CMailboxDocFile.cpp.
#pragma once

#include "store/CFolder.h"
#include "store/CSaveQueue.h"
#include "store/DeferredSave.h"
#include "store/MailboxRecord.h"
#include "store/StoreFile.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CMessage;
class CMsgComponent;
class CSettings;
class CStoreContext;
class COutgoing;
class QObject;
class QTimer;

// The default cover-page folder of the settings joined with the name.
std::string DefaultCoverPagePath(const CSettings& settings, const std::string& name);
// A stored cover-page path as it is, unless it is an absolute path that no longer exists and the
// default cover-page folder holds a file of its name: that file. A mailbox set up with the shipped
// cover pages in one place (a build tree, another prefix) so keeps them after they moved.
std::string FindCoverPage(const CSettings& settings, const std::string& stored);

class CMailboxDoc : public CObject
{
    KX_DECLARE_SERIAL(CMailboxDoc)

public:
    static constexpr DWORD kMagic = 0xDEADBEEF;
    static constexpr WORD kSchema = 7;
    static constexpr WORD kTreeVersion = CArchive::kCurrentTreeVersion;
    static constexpr std::size_t kPlacementSize = 44;
    static constexpr std::size_t kFontSize = 60;
    // The mailbox window's placement and font, kept as the opaque blocks the file holds.
    using WindowPlacement = std::array<BYTE, kPlacementSize>;
    using WindowFont = std::array<BYTE, kFontSize>;
    struct Size
    {
        std::int32_t cx = 0;
        std::int32_t cy = 0;
        bool operator==(const Size&) const = default;
    };
    using FolderList = std::vector<std::unique_ptr<CFolder>>;

    // A document of the store's context for the mailbox of the index.
    CMailboxDoc(CStoreContext& context, DWORD mailboxId, BOOL autosave);
    ~CMailboxDoc() override;

    CStoreContext& Context() const { return m_context; }

    void Serialize(CArchive& ar) override;

    // Reads the record file, with the reports and offers of a missing or damaged file, and
    // the password check when asked. FALSE: the mailbox cannot be opened.
    BOOL Load(BOOL checkPassword);
    // A load during the upgrade of the previous release's store only reads; the mailbox manager
    // runs this after it, before anything works on the tree: the greeting moves into the mailbox
    // directory and every part's files are converted. Nothing happens after any other load, nor
    // a second time.
    void ConvertUpgradedFiles();
    // Writes the file when modified, and waits until it and every save of it handed over before
    // are on the disk; a failure leaves the old file whole and the document modified.
    [[nodiscard]] StoreFileResult SaveModified();
    // Takes the content when modified and has the save queue (CSaveQueue) write it, without
    // waiting: the document is no longer modified, and a failed save makes it modified again and
    // is reported to the user (after a full disk, where the user wants, the save is tried again).
    // then, where given, gets the result once the document's state as it is now is on the disk
    // (or could not be written), after the document took it.
    void SaveInBackground(const std::function<void(const StoreFileResult&)>& then = {});
    // Whether the full disk refused the last save: the content is only in memory.
    BOOL HasRefusedSave() const { return m_bSaveRefused; }
    // Tries the save the full disk refused again in the background, asking nobody; then gets its
    // result. FALSE (and then is not called) when no save was refused, or while a change batch
    // runs.
    BOOL RetryRefusedSave(const std::function<void(const StoreFileResult&)>& then);
    // Folds the journal into the record file in the background, the file then holding what a
    // whole save writes (the document does this once its journal has been quiet for a while, no
    // call being up); nothing when it has no journal. A change not handed over yet, or a call up,
    // puts it off by another quiet time.
    void FoldJournal();
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }
    BOOL GetAutoSave() const { return m_bAutoSave; }
    void SetAutoSave(BOOL autosave) { m_bAutoSave = autosave; }
    // Marks the document modified and, with autosave, saves it; a failed save is reported to
    // the user.
    void Changed();

    BOOL CheckPassword();
    // Sets a new password (typed or keyed); empty removes it.
    void SetPassword(const std::string& typed);
    BOOL Recreate();

    static CMailboxDoc* OpenMailbox(CStoreContext& context, DWORD mailboxId, BOOL checkPassword);
    static void CloseMailbox(CStoreContext& context, DWORD mailboxId);
    static BOOL IsMailboxOpen(CStoreContext& context, DWORD mailboxId);
    // The open document without changing its lock count or its file; null when not open.
    static CMailboxDoc* GetOpenMailbox(CStoreContext& context, DWORD mailboxId);
    // The system mailbox: the configuration value "DefaultMailboxId" (default 0).
    static DWORD GetDefaultMailboxId(const CSettings& settings);

    void UpdateUnreadFlag();
    // The hook the mailbox manager calls after an open; a mailbox has nothing to do there.
    int OnOpened() { return 0; }

    // The record in place, for reading; it changes through SetRecord and the setters below.
    const MAILBOX_RECORD* GetRecordPtr() const { return &m_Rec; }
    void GetRecord(MAILBOX_RECORD& out) const { out = m_Rec; }
    void SetRecord(const MAILBOX_RECORD& in);
    int Rename(const std::string& name);

    void CreateStandardFolders();
    void AddFolder(std::unique_ptr<CFolder> folder);
    void DeleteAllFolders();
    CFolder* GetFolder(DWORD folderType) const;
    const FolderList& GetFolders() const { return m_Folders; }

    // A new empty component file with a free name in the mailbox directory.
    std::optional<std::string> GetUniqueFilename(const std::string& ext) const;
    // Deletes the part's files, takes it out of its message, deletes it and saves.
    void RemoveComponent(CMsgComponent* component);
    // Takes the message out of its folder, deletes it and saves (its files stay).
    void RemoveMessage(CMessage* message);

    const std::string& GetFilePath() const { return m_strFilePath; }
    DWORD GetMailboxId() const { return m_Rec.idMailbox; }

    // Message operations
    // Files a message in the folder its header names, with the new-message actions of the Inbox
    // (pager notice, auto-print, auto-forward, auto-delete) and the outgoing check of the
    // Outbox. 0: the folder owns it and message is empty (the message may be gone already when
    // a new-message action deleted it); -1: nothing was filed and message stays the caller's.
    int AddMessage(std::unique_ptr<CMessage>& message);
    // AddMessage for a message made just now: one that cannot be filed goes with its files.
    // The filed message, or null.
    CMessage* AddNewMessage(std::unique_ptr<CMessage> message);
    // A new outgoing message of this mailbox in the folder with a fresh id, from the mailbox as
    // sender of the type.
    std::unique_ptr<COutgoing> NewOutgoing(DWORD folder, DWORD originatorType,
                                           const std::string& text, CTime time) const;
    int AddComponent(std::unique_ptr<CMsgComponent> component, BOOL atHead);
    // A copy of a part's file under a free name in the mailbox's directory, for a copy of the
    // part; empty when the source is missing or the copy failed (nothing is left behind).
    static std::string CopyComponentFile(CStoreContext& context, DWORD mailboxId,
                                         const std::string& source, const std::string& extension);
    int CopyMessage(DWORD messageId, DWORD targetFolder);
    int MoveMessage(DWORD messageId, DWORD targetFolder);
    // 0 deleted, 1 refused while its viewer is open, -1 not in its folder.
    int DeleteMessage(CMessage* message);
    int DeleteMessagesOfMailbox(DWORD mailboxId);
    int DeleteFolder(CFolder* folder);
    int MoveFaxQueueToDrafts();
    int RecombineMessage(DWORD messageId);
    BOOL CanDropMessage(const CMessage* message, const CFolder* target) const;
    CFolder* FindFolder(DWORD folderType) const { return GetFolder(folderType); }
    CMessage* FindMessage(DWORD messageId) const;
    CMsgComponent* FindComponent(DWORD componentId) const;
    // The largest message and component ids the mailbox holds (0 when it holds none).
    std::pair<DWORD, DWORD> GetLargestIds() const;
    int CountMessages() const;
    int CountUnreadMessages() const;
    BOOL IsForwardLoop(const CMsgAddress* forward) const;
    // The earliest send time of the due addresses of the Outbox, into the mailbox index.
    void UpdateNextSendTime();
    // Every mailbox whose send-now flag is set (an automatic forward sets it) gets the messages
    // of its Outbox that are not prepared yet prepared for transmission, and its flag cleared.
    // FALSE when a preparation failed.
    static BOOL SendAllQueuedMail(CStoreContext& context);
    // The mailbox window shows the folder anew.
    void UpdateViews(DWORD folderType);

    // Mailbox commands and notifications
    // The mailbox commands 45000-45099 of the mailbox window and the phone panel; FALSE (and
    // *result -1) for a command that is not one of them.
    virtual BOOL OnMailboxCommand(QObject* owner, UINT command, int* result);
    // Whether a command of the range is enabled.
    static BOOL IsMailboxCommandEnabled(UINT command);
    void SendPagerNotification(CMessage* message);
    // The pager summary of the unread Inbox messages; the number of messages it counts.
    int BuildPagerSummary(std::string& out) const;
    void QueuePagerMessage();
    // Brings the system mailbox's reference copies of the mailbox's Inbox and Outbox up to date.
    static void SyncSystemReferences(CStoreContext& context, DWORD mailboxId);
    // The owner's recorded name ("YourName.wav" in the mailbox directory); TRUE when it exists.
    BOOL GetNameRecordingPath(std::string& out) const;

    int m_iLockCount = 0;

    // Settings. Each setter marks the document modified when the value changes (and only then);
    // the caller saves, or the next save writes it.
    const MAILBOX_OWNER& GetOwner() const { return m_Owner; }
    void SetOwner(const MAILBOX_OWNER& owner) { SetSetting(m_Owner, owner); }
    const std::string& GetRecordQuality() const { return m_strRecordQuality; }
    void SetRecordQuality(const std::string& quality) { SetSetting(m_strRecordQuality, quality); }
    // The cover page as FindCoverPage finds the stored path; the stored value stays as it is.
    std::string GetDefaultCoverPage() const;
    void SetDefaultCoverPage(const std::string& path) { SetSetting(m_strDefaultCoverPage, path); }
    void SetGreetingFilename(const std::string& path)
    {
        SetSetting(m_Rec.strGreetingFilename, path);
    }
    // What the voice menu says around a message: the closing prompt, the sender, the time
    // stamp, and text read out by speech.
    BOOL GetClosingPrompt() const { return m_bClosingPrompt; }
    void SetClosingPrompt(BOOL on) { SetSetting(m_bClosingPrompt, on); }
    BOOL GetAnnounceSender() const { return m_bAnnounceSender; }
    void SetAnnounceSender(BOOL on) { SetSetting(m_bAnnounceSender, on); }
    BOOL GetAnnounceTime() const { return m_bAnnounceTime; }
    void SetAnnounceTime(BOOL on) { SetSetting(m_bAnnounceTime, on); }
    BOOL GetTextToSpeech() const { return m_bTextToSpeech; }
    void SetTextToSpeech(BOOL on) { SetSetting(m_bTextToSpeech, on); }
    // The fax-back number the file keeps (10 where it holds none).
    WORD GetFaxBackNumber() const { return m_wFaxBackNumber; }
    // The user has confirmed sending e-mail from this mailbox once.
    BOOL GetEmailConfirmed() const { return m_bEmailConfirmed; }
    void SetEmailConfirmed(BOOL confirmed) { SetSetting(m_bEmailConfirmed, confirmed); }

    // The mailbox window's layout, as the window left it.
    const WindowPlacement& GetPlacement() const { return m_Placement; }
    // The placement is still the one a new document starts with: no window was closed yet.
    bool HasDefaultPlacement() const;
    void SetPlacement(const WindowPlacement& placement) { SetSetting(m_Placement, placement); }
    Size GetFolderPaneSize() const { return m_FolderPaneSize; }
    void SetFolderPaneSize(Size size) { SetSetting(m_FolderPaneSize, size); }
    Size GetMessagePaneSize() const { return m_MessagePaneSize; }
    void SetMessagePaneSize(Size size) { SetSetting(m_MessagePaneSize, size); }
    std::int32_t GetInfoWindowX() const { return m_xInfoWindow; }
    std::int32_t GetInfoWindowY() const { return m_yInfoWindow; }
    void SetInfoWindowPos(std::int32_t x, std::int32_t y)
    {
        SetSetting(m_xInfoWindow, x);
        SetSetting(m_yInfoWindow, y);
    }
    BOOL IsInfoWindowShown() const { return m_bInfoWindowShown; }
    void SetInfoWindowShown(BOOL shown) { SetSetting(m_bInfoWindowShown, shown); }
    BOOL IsStatusBarShown() const { return m_bStatusBarShown; }
    void SetStatusBarShown(BOOL shown) { SetSetting(m_bStatusBarShown, shown); }
    BOOL IsToolBarShown() const { return m_bToolBarShown; }
    void SetToolBarShown(BOOL shown) { SetSetting(m_bToolBarShown, shown); }
    const WindowFont& GetFont() const { return m_Font; }
    void SetFont(const WindowFont& font) { SetSetting(m_Font, font); }
    // The folder type the open window shows; the file does not keep it, so it marks nothing.
    int GetCurrentFolder() const { return m_iCurrentFolder; }
    void SetCurrentFolder(int folderType) { m_iCurrentFolder = folderType; }

private:
    enum class Damage
    {
        Missing,  // no record file, or its directory is gone
        Damaged,  // the file is there but is no valid mailbox file
        Unusable, // another file error
    };
    static Damage Classify(const StoreFileError& error);
    // The file cannot be read: tells the user and, where the user agrees, makes a new record.
    // TRUE when the mailbox can be opened after all.
    BOOL OfferRecreate(const StoreFileError& error);
    // Keeps a damaged record file under a name beside it that says so; the name it got.
    static std::optional<std::string> MoveDamagedFileAside(const std::string& file);
    // A copy of the record file of an older layout beside it ("<file>.schema<n>"), made once
    // before the first save writes the current layout over it.
    [[nodiscard]] StoreFileResult KeepOldLayoutFile() const;
    void SetDefaultPlacement();
    void StoreFile(CArchive& ar);
    // Takes the content, clears modified and hands the content to the save queue, which writes
    // it as its changes where the journal takes them; done gets the save's result after the
    // document has taken it. FALSE (and nothing queued) when the content cannot be taken; error
    // then says why.
    bool HandOverSave(const std::function<void(const StoreFileResult&)>& done,
                      StoreFileError& error, CSaveQueue::Form form = CSaveQueue::Form::Changes);
    // Saves when modified and waits until it and every save handed over before are on the disk.
    [[nodiscard]] StoreFileResult SaveAndWait(CSaveQueue::Form form);
    // Reads the record file with what its journal holds; a damaged journal is kept aside and
    // reported. FALSE when the damaged journal cannot be kept.
    StoreFileResult LoadWithJournal(const QString& path, ArchiveBytes::Shape& shape,
                                    BOOL& journalRead);
    // What the document does once a save of it has come back.
    void SaveCameBack(const StoreFileResult& result);
    // Hands the loaded content over to be taken as what the file holds (CSaveQueue::Adopt).
    void AdoptLoadedFile(const QString& path);
    void LoadFile(CArchive& ar);
    void LoadWindowState(CArchive& ar, WORD schema);
    void LoadPassword(CArchive& ar, WORD schema);
    void ReRootForUpgrade();
    // Takes a setting's new value; only a value that differs marks the document modified.
    template <typename T> void SetSetting(T& member, const T& value)
    {
        if (member == value)
            return;
        member = value;
        SetModifiedFlag();
    }

    // Settings and owner details behind the record, as the file holds them.
    std::string m_strRecordQuality;
    std::string m_strDefaultCoverPage;
    MAILBOX_OWNER m_Owner;
    BOOL m_bClosingPrompt = TRUE;
    BOOL m_bAnnounceSender = TRUE;
    BOOL m_bAnnounceTime = TRUE;
    BOOL m_bTextToSpeech = FALSE;
    BOOL m_bInfoWindowShown = FALSE;
    BOOL m_bStatusBarShown = TRUE;
    BOOL m_bToolBarShown = TRUE;
    WindowPlacement m_Placement{};
    Size m_FolderPaneSize;
    Size m_MessagePaneSize;
    std::int32_t m_xInfoWindow = 18;
    std::int32_t m_yInfoWindow = 18;
    WindowFont m_Font{};
    MAILBOX_RECORD m_Rec;
    WORD m_wTreeVersion = 1;
    WORD m_wLoadedSchema = kSchema; // the layout the last load read
    int m_iCurrentFolder = -1;
    BOOL m_bEmailConfirmed = FALSE;
    BOOL m_bFaxBack = TRUE;
    BOOL m_bFaxBackOption = FALSE;
    std::string m_strFaxBackCoverPage;
    WORD m_wFaxBackNumber = 10;

    CStoreContext& m_context;
    BOOL m_bAutoSave = FALSE;
    BOOL m_bModified = FALSE;
    BOOL m_bSaveRefused = FALSE;         // the full disk refused the last save
    DeferredSave m_changeBatches;        // holds the save of a change while a ChangeBatch is open
    BOOL m_bPasswordUpgraded = FALSE;    // an old stored form was read; the next save replaces it
    BOOL m_bUpgradeFilesPending = FALSE; // an upgrading load left the files to convert
    std::string m_strFilePath;
    FolderList m_Folders;
    ArchiveBytes::Shape m_LastSaveShape; // the next save makes room for as much at once
    BOOL m_bKeepsRoom = FALSE;           // the save queue keeps a room for this document's saves
    // From this content size on (about 7,000 messages) the save queue keeps a room for the saves.
    static constexpr qsizetype kKeptRoomFrom = qsizetype(1) << 20;
    // The journal is folded once no change has come for this long and no call is up.
    static constexpr int kJournalQuietMs = 60 * 1000;
    std::unique_ptr<QTimer> m_pFoldTimer; // runs from a large mailbox's change until the fold

    static int s_nLoadDepth;

    // Mailbox commands and notifications
    // Files a pager message with the text, due at the time, at the head of the Outbox.
    void QueuePagerText(const std::string& text, CTime time);

public:
    // While one lives, Changed() only marks the document; the outermost one saves it once at its
    // end (with autosave), so an operation that changes the mailbox several times writes it once.
    using ChangeBatch =
        DeferredSave::Batch<CMailboxDoc, &CMailboxDoc::m_changeBatches, &CMailboxDoc::Changed>;
};
