// CKexApp: the system's one application object.
//
// It owns every top-level object of the system and the paths and handles that all subsystems
// share, runs the start-up sequence (InitInstance) that brings the system up as a single
// instance, and the exit sequence (ExitInstance) that takes it down in the reverse order. The
// executable's main() makes exactly one and runs the message loop between the two; every other
// part reaches it through CKexApp::Current().
//
// Members that a later subsystem adds are grouped by the subsystem that reads them.
#pragma once

#include "platform/base/Result.h"
#include "store/CStoreHost.h"
#include "store/StoreFile.h"

#include <memory>
#include <string>

class CMailboxData;
class CMailboxDoc;
class CMailboxIndex;
class CSingleInstanceLock;
struct MAILBOX_RECORD;
namespace kx {
class CRegistry;
}

class CKexApp
{
public:
    enum class StartError
    {
        AlreadyRunning,     // another instance holds the single-instance lock
        NoRuntimeDirectory, // the per-user runtime directory cannot be used
        NoDataDirectory,    // the default data directory cannot be made
        NoRegistry,         // a registry hive cannot be opened
    };
    static const char* toString(StartError error);

    CKexApp();
    ~CKexApp();
    CKexApp(const CKexApp&) = delete;
    CKexApp& operator=(const CKexApp&) = delete;

    // The application object of this process; null before it is made and after it is gone.
    static CKexApp* Current();

    // Start-up. On failure the caller runs ExitInstance, which releases what start-up made.
    [[nodiscard]] kx::Result<void, StartError> InitInstance();
    // Exit: releases everything in the reverse order of start-up; safe to call more than once.
    void ExitInstance();

    // The default data directory, always ending in '/'.
    const std::string& GetDefaultDir() const { return m_strDefaultDir; }
    // The error log "KEXORA.ERR" in the default data directory.
    const std::string& GetErrorLogPath() const { return m_strErrorLogPath; }

    static constexpr const char* kProductName = "Marbek Kexora";

private:
    std::unique_ptr<CSingleInstanceLock> m_pInstanceLock;
    std::unique_ptr<kx::CRegistry> m_pUserHive;
    std::unique_ptr<kx::CRegistry> m_pMachineHive;
    std::string m_strDefaultDir;
    std::string m_strErrorLogPath;
    bool m_bExitDone = false;

    // Mailbox manager
public:
    // Loads the global mailbox data and the mailbox index and installs the application's
    // message-store host; CloseMessageStore closes every mailbox and removes it again.
    [[nodiscard]] StoreFileResult OpenMessageStore();
    void CloseMessageStore();
    CMailboxData* GetMailboxData() const;
    CMailboxIndex* GetMailboxIndex() const;

    // The open document of a mailbox, loaded on its first open; every successful open is
    // matched by one CloseMailbox of the same id. Null for an id the index does not know or a
    // mailbox that cannot be loaded.
    CMailboxDoc* OpenMailbox(DWORD mailboxId, BOOL bCheckPassword);
    // Releases one hold: saves the document when it saves automatically; the last release
    // saves it again and destroys it.
    void CloseMailbox(DWORD mailboxId);
    BOOL IsMailboxOpen(DWORD mailboxId) const;
    // Destroys every open document whatever its holders (the panel, as it goes).
    void CloseAllMailboxes();
    // "<data dir>/%08lu.mbx", without a trailing separator.
    std::string GetMailboxPath(DWORD mailboxId) const;
    // Makes the mailbox directory (Fresh: deleting an old one first) with the default
    // greeting and, when asked, fills the record's defaults. 0.
    int CreateMailbox(MAILBOX_RECORD& record, BOOL bFillDefaults,
                      CStoreHost::CreateMode mode = CStoreHost::CreateMode::Fresh);
    // A new index entry and the first record file: 0, or -1 when it could not be written.
    int AddMailbox(MAILBOX_RECORD& record);
    // 0 done, -1 while the mailbox is open.
    int DeleteMailbox(MAILBOX_RECORD& record);
    // The user's delete-mailbox command: 0 deleted; -1 refused (mailbox 0, the user said no, the
    // password was refused, or another holder has the mailbox open).
    int ConfirmDeleteMailbox(DWORD mailboxId);

private:
    CMailboxDoc* FindOpenMailbox(DWORD mailboxId) const;
    // Saves a document for a release; a failure is reported and keeps it modified.
    void SaveForRelease(CMailboxDoc& doc);
    void FillOwnerDetails(CMailboxDoc& doc) const;

    // The global data, the index, the store host and the open documents, kept in
    // CKexAppMailboxes.cpp.
    struct MailboxManager;
    struct MailboxManagerDeleter
    {
        void operator()(MailboxManager* manager) const;
    };
    MailboxManager& Mailboxes() const;
    std::unique_ptr<MailboxManager, MailboxManagerDeleter> m_pMailboxManager;
};
