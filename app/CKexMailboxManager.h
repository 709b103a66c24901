// CKexMailboxManager: the mailbox manager, an object of its own that CKexApp owns: the global
// mailbox data, the mailbox index, the store's context with the application's own services, and
// every open mailbox document once, with the number of its holders (the last release saves and
// destroys it). It makes, adds and deletes mailboxes, runs the one-time upgrade of the previous
// release's mailboxes, and tells the open mailboxes' windows of a change.
//
// The windows, pages, panel and servers reach it as CAppMailboxes. CKexApp keeps the entry
// points the rest of the program names (OpenMailbox, CloseMailbox, AddMailbox, ...) and
// forwards them here.
#pragma once

#include "app/CAppMailboxes.h"
#include "platform/win/HWND.h"
#include "store/StoreFile.h"

#include <functional>
#include <memory>
#include <string>

class CAppLine;
class CAppPanel;
class CAppPaths;
class CStoreServices;
class CResourceModuleStack;
class CSettings;
class CStoreUser;
class CStoreViews;

class CKexMailboxManager : public CAppMailboxes
{
public:
    // The store's settings and the texts its host gives are the application's; the data
    // directory comes from the paths, the telephony location's codes from the line; the panel's
    // services and its window, null while there is none, are asked when a message plays or the
    // panel shows a mailbox that goes.
    CKexMailboxManager(CSettings& settings, const CResourceModuleStack& resources,
                       const CAppPaths& paths, CAppLine& line,
                       std::function<CAppPanel*()> panelServices,
                       std::function<HWND()> panelWindow);
    ~CKexMailboxManager() override;
    CKexMailboxManager(const CKexMailboxManager&) = delete;
    CKexMailboxManager& operator=(const CKexMailboxManager&) = delete;

    // Loads the global mailbox data and the mailbox index and installs the application's
    // message-store host; CloseMessageStore closes every mailbox and removes it again.
    [[nodiscard]] StoreFileResult OpenMessageStore();
    void CloseMessageStore();
    CMailboxData* GetMailboxData() const override;
    CMailboxIndex* GetMailboxIndex() const override;
    // The store's context: the host, the services, the user's side, the views and the clock that
    // every mailbox document of the application is made with. Only while the message store is
    // open.
    CStoreContext& GetStoreContext() const override;
    // The call handler's and the windows' services for the message operations, installed over
    // the application's own (which tell the error log what they could not show); null puts the
    // application's own back. Only while the message store is open.
    void SetStoreServices(CStoreServices* services);
    // The windows' side of the store's questions and messages to the user, and of its views,
    // viewers and printing, installed over the application's own in the same way. The user's
    // side may come before start-up, so that what start-up finds damaged is told in a box.
    void SetStoreUser(CStoreUser* user);
    void SetStoreViews(CStoreViews* views);

    // Every open mailbox window refreshes its title and tool-tip style; after settings change and
    // after the mailbox-number length changes.
    void UpdateAllMailboxFrames() override;
    // Every open message viewer of every open mailbox shows its message anew.
    void RefreshAllMessageViews() override;
    // The disk check: the saves the full disk refused (the index, the global data, open
    // mailboxes) are tried again without asking; each that lands is told in the error log, and a
    // mailbox kept for its refused save after its last release is released once it is saved.
    void RetryRefusedSaves();

    // The open document of a mailbox, loaded on its first open; every successful open is
    // matched by one CloseMailbox of the same id. Null for an id the index does not know or a
    // mailbox that cannot be loaded.
    CMailboxDoc* OpenMailbox(DWORD mailboxId, BOOL bCheckPassword) override;
    // Releases one hold: saves the document when it saves automatically; the last release
    // saves it again and destroys it, unless the full disk refused that save: the document then
    // stays, with no holder, until RetryRefusedSaves lands it.
    void CloseMailbox(DWORD mailboxId) override;
    BOOL IsMailboxOpen(DWORD mailboxId) const override;
    // Closes every mailbox window and message viewer at once (the program ends); a text being
    // written is saved.
    void CloseMailboxWindows();
    // Destroys every open document whatever its holders (the panel, as it goes), once their
    // windows have gone.
    void CloseAllMailboxes() override;
    // "<data dir>/%08lu.mbx", without a trailing separator.
    std::string GetMailboxPath(DWORD mailboxId) const override;
    // Makes the mailbox directory (Fresh: deleting an old one first) with the default
    // greeting and, when asked, fills the record's defaults. 0.
    int CreateMailbox(MAILBOX_RECORD& record, BOOL bFillDefaults,
                      CStoreHost::CreateMode mode = CStoreHost::CreateMode::Fresh) override;
    // A new index entry and the first record file: 0, or -1 when it could not be written.
    int AddMailbox(MAILBOX_RECORD& record) override;
    // 0 done, -1 while the mailbox is open.
    int DeleteMailbox(MAILBOX_RECORD& record) override;
    // The one-time upgrade of the previous release's mailboxes, when the installation asked for
    // it ("\2.0" "Upgrade Mailboxes" non-zero): runs the upgrade and writes 0 back, so it runs
    // once. Start-up calls it; TRUE when the upgrade ran.
    BOOL UpgradeMailboxesIfAsked();
    void UpgradeMailboxes();
    // The upgrade is running: the store reads old layouts the way the upgrade converts them.
    BOOL IsUpgradingMailboxes() const { return m_bUpgradeMailboxes; }
    // The user's delete-mailbox command: 0 deleted; -1 refused (mailbox 0, the user said no, the
    // password was refused, or another holder has the mailbox open, which the user is told).
    // After the password and before anything goes, the panel is sent its next-mailbox command
    // when it shows this mailbox, so it lets go of it; then the mailbox's window closes. A mailbox
    // the index knows but that cannot be opened loses its index entry, and its directory is
    // moved aside (MoveMailboxDirAside), so that a new mailbox of that id never deletes its files.
    int ConfirmDeleteMailbox(DWORD mailboxId) override;
    // Renames the mailbox directory of that id to "<id>.mbx.removed" (or "...removed-2", ...) in
    // the data directory, a name no mailbox takes; the new path, or empty when there was no
    // directory or it could not be moved.
    std::string MoveMailboxDirAside(DWORD mailboxId);
    // The sender details a new mailbox starts with, from the owner record the setup wizard
    // keeps: the full name, company, fax and voice numbers, and the postal address.
    OwnerDetails GetOwnerDetails() const override;

private:
    // The global data, the index, the store host and the open documents, while the message
    // store is open.
    struct OpenStore;
    OpenStore& Store() const;

    CMailboxDoc* FindOpenMailbox(DWORD mailboxId) const;
    // Makes the missing global data again with counters beyond every id the mailboxes use.
    [[nodiscard]] StoreFileResult RebuildMailboxData();
    // Hands a document's save to the background for a release.
    void SaveForRelease(CMailboxDoc& doc);
    void FillOwnerDetails(CMailboxDoc& doc) const;

    CSettings& m_settings;
    const CResourceModuleStack& m_resources;
    const CAppPaths& m_paths;
    CAppLine& m_line;
    std::function<CAppPanel*()> m_panelServices;
    std::function<HWND()> m_panelWindow;
    std::unique_ptr<OpenStore> m_pStore;
    CStoreUser* m_pStoreUser = nullptr; // the windows' side, or null for the application's own
    BOOL m_bUpgradeMailboxes = FALSE;
};
