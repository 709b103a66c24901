// CMailboxDoc: one mailbox in memory: its settings record, owner details, mailbox-window state
// and folders, read from and written to the mailbox's record file.
//
// The application's mailbox manager makes each document once per open mailbox and holds it by
// a lock count (m_iLockCount); everything else reaches a document through the manager
// (OpenMailbox/CloseMailbox, or GetOpenMailbox for one already open). The document owns its
// folders, which own the messages, which own their components; component files lie beside the
// record file in the mailbox directory. Every change marks the document modified and, with
// autosave, rewrites the whole record file at once, atomically: a failed save leaves the old
// file whole and the document modified. The file format is in CMailboxDocFile.cpp.
#pragma once

#include "store/CFolder.h"
#include "store/MailboxRecord.h"
#include "store/StoreFile.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMessage;
class CMsgComponent;

class CMailboxDoc : public CObject
{
    KX_DECLARE_SERIAL(CMailboxDoc)

public:
    static constexpr DWORD kMagic = 0xDEADBEEF;
    static constexpr WORD kSchema = 7;
    static constexpr WORD kTreeVersion = 3;
    static constexpr std::size_t kPlacementSize = 44;
    static constexpr std::size_t kFontSize = 60;
    // The mailbox window's placement and font, kept as the opaque blocks the file holds.
    using WindowPlacement = std::array<BYTE, kPlacementSize>;
    using WindowFont = std::array<BYTE, kFontSize>;
    struct Size
    {
        std::int32_t cx = 0;
        std::int32_t cy = 0;
    };
    using FolderList = std::vector<std::unique_ptr<CFolder>>;

    CMailboxDoc();
    CMailboxDoc(DWORD mailboxId, BOOL autosave);
    ~CMailboxDoc() override;

    void Serialize(CArchive& ar) override;

    // Reads the record file, with the reports and offers of a missing or damaged file, and
    // the password check when asked. FALSE: the mailbox cannot be opened.
    BOOL Load(BOOL checkPassword);
    // Writes the file when modified; a failure leaves the old file whole and the document
    // modified.
    [[nodiscard]] StoreFileResult SaveModified();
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

    static CMailboxDoc* OpenMailbox(DWORD mailboxId, BOOL checkPassword);
    static void CloseMailbox(DWORD mailboxId);
    static BOOL IsMailboxOpen(DWORD mailboxId);
    // The open document without changing its lock count or its file; null when not open.
    static CMailboxDoc* GetOpenMailbox(DWORD mailboxId);
    // The system mailbox: the configuration value "DefaultMailboxId" (default 0).
    static DWORD GetDefaultMailboxId();

    void UpdateUnreadFlag();

    MAILBOX_RECORD* GetRecordPtr() { return &m_Rec; }
    void GetRecord(MAILBOX_RECORD& out) const { out = m_Rec; }
    void SetRecord(const MAILBOX_RECORD& in);
    int Rename(const std::string& name);

    void CreateStandardFolders();
    void AddFolder(std::unique_ptr<CFolder> folder);
    void DeleteAllFolders();
    void RefreshFolders();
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

    int m_iLockCount = 0;

    // Settings and owner details behind the record, as the file holds them.
    std::string m_strRecordQuality;
    std::string m_strDefaultCoverPage;
    std::string m_strOwnerName, m_strOwnerTitle, m_strOwnerCompany, m_strOwnerFax, m_strOwnerVoice,
        m_strOwnerAddress, m_strOwnerEmail;
    std::string m_strFirstName, m_strLastName, m_strStreet, m_strCity, m_strZipCode, m_strApartment,
        m_strState, m_strCountry;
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
    WORD m_wReservedCopy = 15;
    WORD m_wTreeVersion = 1;
    int m_iCurrentFolder = -1;
    BOOL m_bEmailConfirmed = FALSE;
    BOOL m_bFaxBack = TRUE;
    BOOL m_bFaxBackOption = FALSE;
    std::string m_strFaxBackCoverPage;
    WORD m_wFaxBackNumber = 10;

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
    // Keeps a damaged record file under a name that says so; the name it got.
    std::optional<std::string> MoveDamagedFileAside();
    void SetDefaultPlacement();
    void StoreFile(CArchive& ar);
    void LoadFile(CArchive& ar);
    void LoadWindowState(CArchive& ar, WORD schema);
    void LoadPassword(CArchive& ar, WORD schema);
    void ReRootForUpgrade();

    BOOL m_bAutoSave = FALSE;
    BOOL m_bModified = FALSE;
    BOOL m_bPasswordUpgraded = FALSE; // an old stored form was read; the next save replaces it
    std::string m_strFilePath;
    FolderList m_Folders;

    static int s_nLoadDepth;
};

// The helper library's joined default cover-page directory ("DefaultCoverPageDir") and name.
std::string DefaultCoverPagePath(const std::string& name);
