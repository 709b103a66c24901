// CKexMailboxManager: the mailbox manager, and the application's side of the message store (its
// host).
//
// Every open mailbox document is kept here once, with the number of its holders; the last
// release saves and destroys it. The host gives the store the manager, the resource strings and
// the line questions; until the windows layer takes over the user's side, messages and questions
// go to the error log with the safe answer they got (No, Cancel), so nothing is ever deleted,
// re-created or unlocked without the user, and nothing is answered without a trace.
#include "app/CKexMailboxManager.h"

#include "app/CAppLine.h"
#include "app/CAppPanel.h"
#include "app/CAppPaths.h"
#include "app/CKexStoreServices.h"
#include "app/CKexStoreUser.h"
#include "app/CKexStoreViews.h"
#include "platform/file/CDurableFile.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVTypes.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/StoreIds.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMessage.h"
#include "store/CSaveQueue.h"
#include "store/CStoreClock.h"
#include "store/CStoreContext.h"
#include "store/CStoreUser.h"
#include "store/CStoreViews.h"
#include "store/MailboxUpgrade.h"
#include "store/StoreFiles.h"
#include "store/StoreText.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

namespace {

// Names both the source in the default directory and the copy in each new mailbox, so the two
// places must keep the same name.
constexpr const char* kDefaultGreeting = "Default Mailbox Greeting.wav";
constexpr const char* kUpgradeKey = "\\2.0";
constexpr const char* kUpgradeValue = "Upgrade Mailboxes";
constexpr const char* kRegistrationKey = "SOFTWARE\\Marbek Corporation\\User Registration";
// The largest value a counter of the global data holds.
constexpr DWORD kMaxCounter = 0x7FFFFFFF;

// The store's way back into the application. It keeps no state of its own and forwards to the
// manager, the line, the resources and the panel. OpenStore owns it, and the objects it refers to
// must outlive that store.
class CKexStoreHost : public CStoreHost
{
public:
    CKexStoreHost(CKexMailboxManager& mailboxes, const CAppPaths& paths, CAppLine& line,
                  const CResourceModuleStack& resources, std::function<CAppPanel*()> panelServices)
        : m_mailboxes(mailboxes), m_paths(paths), m_line(line), m_resources(resources),
          m_panelServices(std::move(panelServices))
    {
    }
    CKexStoreHost(const CKexStoreHost&) = delete;
    CKexStoreHost& operator=(const CKexStoreHost&) = delete;

    // Dereferenced without a test: the manager answers null until OpenStore is completely made, so
    // nothing that runs inside OpenStore's constructor may ask for the data or the index.
    CMailboxData& GetMailboxData() override { return *m_mailboxes.GetMailboxData(); }
    CMailboxIndex& GetMailboxIndex() override { return *m_mailboxes.GetMailboxIndex(); }
    bool IsUpgradingMailboxes() const override { return m_mailboxes.IsUpgradingMailboxes(); }
    std::string GetDefaultDirectory() override
    {
        std::string dir = m_paths.GetDefaultDir();
        // The paths end in a slash because the manager appends names to them directly; the store
        // gets "dir" for "dir/". The test for an empty path must come first, as back() needs a
        // character.
        if (!dir.empty() && dir.back() == '/')
            dir.pop_back();
        return dir;
    }
    std::string LoadString(UINT id) override
    {
        return m_resources.Current().LoadString(id).value_or("");
    }
    // The current telephony location's codes, empty when there is none.
    std::string GetCurrentCountryCode() override
    {
        std::string code;
        return m_line.GetCurrentCountryCode(code) ? code : std::string();
    }
    std::string GetCurrentCityCode() override
    {
        std::string code;
        return m_line.GetCurrentCityCode(code) ? code : std::string();
    }
    int GetOutgoingLineIndex() override { return 1; }

    void MarkMailboxModified(DWORD mailboxId, MarkMode mode) override
    {
        // The first mode leaves a closed mailbox alone and does not load it. The second loads it
        // if need be, and its CloseMailbox saves the change when the document has auto-save on.
        switch (mode) {
        case MarkMode::OpenDocumentOnly:
            if (CMailboxDoc* doc =
                    CMailboxDoc::GetOpenMailbox(m_mailboxes.GetStoreContext(), mailboxId))
                doc->SetModifiedFlag();
            return;
        case MarkMode::OpenAndSave:
            if (CMailboxDoc* doc = m_mailboxes.OpenMailbox(mailboxId, FALSE)) {
                doc->SetModifiedFlag();
                m_mailboxes.CloseMailbox(mailboxId);
            }
            return;
        }
    }
    MessageLookup FindMessageInOpenMailbox(DWORD mailboxId, DWORD messageId) override
    {
        CMailboxDoc* doc = CMailboxDoc::GetOpenMailbox(m_mailboxes.GetStoreContext(), mailboxId);
        // Kept apart from NotFound, so the caller can tell a mailbox that was not searched from
        // one that lacks the message.
        if (doc == nullptr)
            return MessageLookup::MailboxNotOpen;
        for (const auto& folder : doc->GetFolders()) {
            for (CFolder::Position pos = folder->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
                if (folder->GetNextMessage(pos)->GetHeader()->dwMessageId == messageId)
                    return MessageLookup::Found;
            }
        }
        return MessageLookup::NotFound;
    }
    void UpdateAllMailboxFrames() override { m_mailboxes.UpdateAllMailboxFrames(); }
    std::optional<std::string> GetDefaultCoverPageFile(DWORD mailboxId) override
    {
        CMailboxDoc* doc = m_mailboxes.OpenMailbox(mailboxId, FALSE);
        if (doc == nullptr)
            return std::nullopt;
        // Copied before the release, which may destroy the document. An empty string means the
        // mailbox opened but names no file; nullopt means it could not be opened.
        std::string file = doc->GetDefaultCoverPage();
        m_mailboxes.CloseMailbox(mailboxId);
        return file;
    }

    CMailboxDoc* OpenMailbox(DWORD mailboxId, BOOL checkPassword) override
    {
        return m_mailboxes.OpenMailbox(mailboxId, checkPassword);
    }
    void CloseMailbox(DWORD mailboxId) override { m_mailboxes.CloseMailbox(mailboxId); }
    BOOL IsMailboxOpen(DWORD mailboxId) override { return m_mailboxes.IsMailboxOpen(mailboxId); }
    int CreateMailbox(MAILBOX_RECORD& record, BOOL fillDefaults, CreateMode mode) override
    {
        return m_mailboxes.CreateMailbox(record, fillDefaults, mode);
    }
    int AddMailbox(MAILBOX_RECORD& record) override { return m_mailboxes.AddMailbox(record); }
    std::string GetMailboxPath(DWORD mailboxId) override
    {
        return m_mailboxes.GetMailboxPath(mailboxId);
    }

    BOOL CanRecordConversation() override { return FALSE; }
    BOOL IsVoiceDeliveryEnabled() override { return FALSE; }
    ScreenArea GetScreenArea() override { return {1024, 768, 19}; }
    Playback PlayMessage(const std::string& path, CTreeObject* component) override
    {
        // The panel is asked for at each call and not kept, since it may not exist yet or may be
        // gone; without it playback answers Failed.
        CAppPanel* panel = m_panelServices();
        if (!panel)
            return Playback::Failed;
        switch (panel->PlayMessage(path, component)) {
        case QRV_OK:
            return Playback::Started;
        case QRVERR_NO_DEVICE:
            return Playback::NoSoundDevice;
        default:
            return Playback::Failed;
        }
    }
    std::optional<DWORD> GetPlaybackPosition(const CTreeObject* component) override
    {
        CAppPanel* panel = m_panelServices();
        return panel ? panel->GetPlaybackPosition(component) : std::nullopt;
    }
    void StopMessagePlayback() override
    {
        if (CAppPanel* panel = m_panelServices())
            panel->StopMessagePlayback();
    }
    void UpdateMessageCount() override
    {
        if (CAppPanel* panel = m_panelServices())
            panel->UpdateMessageCount();
    }

private:
    CKexMailboxManager& m_mailboxes;
    const CAppPaths& m_paths;
    CAppLine& m_line;
    const CResourceModuleStack& m_resources;
    // A function instead of a pointer, so the host can be made before the panel.
    std::function<CAppPanel*()> m_panelServices;
};

// A missing registration value reads as an empty string, which GetOwnerDetails relies on when it
// decides which separators to add.
std::string RegistrationValue(const CSettings& settings, const char* name)
{
    return settings.GetRegistryString(kx::Hive::Machine, kRegistrationKey, name).value_or("");
}

} // namespace

// Everything that lives exactly as long as one open message store. Keeping it in one object lets
// OpenMessageStore start from fresh state and CloseMessageStore drop all of it in one step.
struct CKexMailboxManager::OpenStore
{
    // The context is built from the host, the defaults and the clock, and the data and index from
    // the context. Members are initialised in the order of their declaration, so moving one of
    // them can hand out an object that is not made yet.
    OpenStore(std::unique_ptr<CStoreHost> host, CSettings& settings)
        : m_pStoreHost(std::move(host)), m_Context(*m_pStoreHost, m_DefaultServices, m_DefaultUser,
                                                   m_DefaultViews, m_Clock, settings),
          m_pMailboxData(
              std::make_unique<CMailboxData>(m_Context, QStringLiteral("MAILBOX"), TRUE)),
          m_pMailboxIndex(
              std::make_unique<CMailboxIndex>(m_Context, QStringLiteral("MAILBOX"), TRUE))
    {
    }

    // Declared in the order of making; the open documents go first, while the context, the
    // index and the data that their last save needs are still there.
    std::unique_ptr<CStoreHost> m_pStoreHost;
    // The application's own services, in use while the layers above have installed none.
    CKexStoreServices m_DefaultServices;
    CKexStoreUser m_DefaultUser;
    CKexStoreViews m_DefaultViews;
    CStoreClock m_Clock;
    CStoreContext m_Context;
    std::unique_ptr<CMailboxData> m_pMailboxData;
    std::unique_ptr<CMailboxIndex> m_pMailboxIndex;
    std::vector<std::unique_ptr<CMailboxDoc>> m_OpenMailboxes;
    // TRUE while CloseAllMailboxes empties the list. CloseMailbox then stops before it erases
    // anything, so a document's destructor that reaches it cannot remove a second entry meanwhile.
    BOOL m_bClosingAllMailboxes = FALSE;
};

// Opens nothing: until OpenMessageStore runs there is no store, and the data and index getters
// answer null.
CKexMailboxManager::CKexMailboxManager(CSettings& settings, const CResourceModuleStack& resources,
                                       const CAppPaths& paths, CAppLine& line,
                                       std::function<CAppPanel*()> panelServices,
                                       std::function<HWND()> panelWindow)
    : m_settings(settings), m_resources(resources), m_paths(paths), m_line(line),
      m_panelServices(std::move(panelServices)), m_panelWindow(std::move(panelWindow))
{
}

// Defined here because OpenStore is complete only in this file, and destroying the pointer to it
// needs the complete type.
CKexMailboxManager::~CKexMailboxManager() = default;

// For callers that know the store is open. The assert disappears in builds with NDEBUG, so a
// method that may run without a store tests m_pStore first, as RetryRefusedSaves and
// CloseMailboxWindows do.
CKexMailboxManager::OpenStore& CKexMailboxManager::Store() const
{
    assert(m_pStore && "the message store is used before OpenMessageStore");
    return *m_pStore;
}

CMailboxData* CKexMailboxManager::GetMailboxData() const
{
    return m_pStore ? m_pStore->m_pMailboxData.get() : nullptr;
}

CMailboxIndex* CKexMailboxManager::GetMailboxIndex() const
{
    return m_pStore ? m_pStore->m_pMailboxIndex.get() : nullptr;
}

// Loads the global data, then the mailbox list. A missing file is accepted for either one; any
// other load error is returned at once. The store object stays in place after such a return, and
// the next call closes and replaces it.
StoreFileResult CKexMailboxManager::OpenMessageStore()
{
    CloseMessageStore();
    m_pStore = std::make_unique<OpenStore>(
        std::make_unique<CKexStoreHost>(*this, m_paths, m_line, m_resources, m_panelServices),
        m_settings);
    OpenStore& m = *m_pStore;
    // Gives the new context the user object remembered from before, ahead of the loads, so that
    // whatever they ask or report reaches it.
    SetStoreUser(m_pStoreUser);
    bool bDataMissing = false;
    if (auto data = m.m_pMailboxData->Load(); !data) {
        if (data.error().cause != StoreFileError::Cause::FileNotFound)
            return data;
        bDataMissing = true;
    }
    if (auto index = m.m_pMailboxIndex->Load();
        !index && index.error().cause != StoreFileError::Cause::FileNotFound)
        return index;
    // Both files missing is a plain first start and needs no repair. Missing data beside a list
    // with entries means that ids are already in use, so the counters must be raised before new
    // ones are given out.
    if (bDataMissing && !m.m_pMailboxIndex->IsEmpty())
        return RebuildMailboxData();
    return {};
}

StoreFileResult CKexMailboxManager::RebuildMailboxData()
{
    // The global data went missing beside a mailbox list that still names mailboxes: the ids in
    // use are read from the mailboxes, so the counters never hand one out again.
    CMailboxData& data = *Store().m_pMailboxData;
    // The ids are copied first, so the loop does not depend on the index staying unchanged while
    // mailboxes are opened and closed.
    std::vector<DWORD> ids;
    for (const auto& entry : Store().m_pMailboxIndex->GetEntries())
        ids.push_back(entry->m_dwMailboxId);
    for (DWORD id : ids) {
        CMailboxDoc* doc = OpenMailbox(id, FALSE);
        if (!doc)
            continue;
        const auto [messageId, componentId] = doc->GetLargestIds();
        // The counters are signed. Without the limit an id of 3,000,000,000 would turn negative in
        // the cast; with it the counter is raised to 2,147,483,647.
        data.CountAtLeast(static_cast<LONG>(std::min<DWORD>(messageId, kMaxCounter)),
                          static_cast<LONG>(std::min<DWORD>(componentId, kMaxCounter)));
        CloseMailbox(id);
    }
    data.SetModified(TRUE);
    AppendErrorLog(data.GetPath().toStdString() +
                   " was missing; it has been made again from the mailboxes in the mailbox list.");
    return data.Save();
}

// May be called with no store open, as OpenMessageStore does on its first run. The order is fixed:
// mailboxes first, then their queued saves, then the store they work with.
void CKexMailboxManager::CloseMessageStore()
{
    if (!m_pStore)
        return;
    CloseAllMailboxes();
    // Whatever a closed mailbox handed over is on the disk, and its results delivered, before
    // the store goes.
    CSaveQueue::Instance().WaitUntilIdle();
    // reset empties m_pStore before it destroys the store, so code running in those destructors
    // can no longer reach the store through the manager. That is why the mailboxes are closed
    // beforehand.
    m_pStore.reset();
}

CStoreContext& CKexMailboxManager::GetStoreContext() const
{
    return Store().m_Context;
}

// Null brings back the application's own services. The choice lives in the context and so ends
// with the store: after a new OpenMessageStore it has to be made again, as with SetStoreViews.
void CKexMailboxManager::SetStoreServices(CStoreServices* services)
{
    OpenStore& m = Store();
    m.m_Context.SetServices(services != nullptr ? *services : m.m_DefaultServices);
}

void CKexMailboxManager::SetStoreUser(CStoreUser* user)
{
    // Remembered outside the store, so the user object, unlike services and views, carries over to
    // the next store and may be set before one is open.
    m_pStoreUser = user;
    if (!m_pStore)
        return; // the message store takes it when it opens
    OpenStore& m = Store();
    m.m_Context.SetUser(user != nullptr ? *user : m.m_DefaultUser);
}

void CKexMailboxManager::SetStoreViews(CStoreViews* views)
{
    OpenStore& m = Store();
    m.m_Context.SetViews(views != nullptr ? *views : m.m_DefaultViews);
}

void CKexMailboxManager::RefreshAllMessageViews()
{
    for (const auto& doc : Store().m_OpenMailboxes) {
        for (const auto& folder : doc->GetFolders())
            folder->RefreshMessages();
    }
}

// Tries again what a full disk refused: first the index and the global data, then the documents.
// In between it drops documents that were kept for such a save and no longer need keeping.
void CKexMailboxManager::RetryRefusedSaves()
{
    if (!m_pStore)
        return;
    OpenStore& m = Store();
    const auto landed = [](const QString& path) {
        AppendErrorLog(path.toStdString() + " was saved: the disk has room again");
    };
    // Logged only when the retry succeeded and its value is true; success with false leaves no
    // line in the log.
    if (const auto saved = m.m_pMailboxIndex->RetryRefusedSave(); saved && *saved)
        landed(m.m_pMailboxIndex->GetPath());
    if (const auto saved = m.m_pMailboxData->RetryRefusedSave(); saved && *saved)
        landed(m.m_pMailboxData->GetPath());
    // Documents kept only for a refused save, saved since, go now: out of the list first, as
    // their destructors may reach the manager again.
    std::vector<std::unique_ptr<CMailboxDoc>> saved;
    for (auto it = m.m_OpenMailboxes.begin(); it != m.m_OpenMailboxes.end();) {
        CMailboxDoc& doc = **it;
        // A document goes when nobody holds it and nothing of it is still unwritten: no refused
        // save, no change, nothing waiting in the queue. One failed condition keeps it, since
        // dropping it could lose the only copy of a change.
        if (doc.m_iLockCount == 0 && !doc.HasRefusedSave() && !doc.IsModified() &&
            !CSaveQueue::Instance().IsPending(QString::fromStdString(doc.GetFilePath()))) {
            saved.push_back(std::move(*it));
            it = m.m_OpenMailboxes.erase(it);
        } else {
            ++it;
        }
    }
    // Destroyed here, after the walk, so a destructor that changes the list cannot spoil the
    // iterator above, and before the loop below goes over the documents that remain.
    saved.clear();
    for (const auto& doc : m.m_OpenMailboxes) {
        const QString path = QString::fromStdString(doc->GetFilePath());
        // The path and the logger are captured by value, so the callback does not depend on this
        // loop's variables if it runs after the loop has moved on.
        doc->RetryRefusedSave([landed, path](const StoreFileResult& result) {
            if (result)
                landed(path);
        });
    }
}

void CKexMailboxManager::UpdateAllMailboxFrames()
{
    for (const auto& doc : Store().m_OpenMailboxes)
        GetStoreContext().Views().UpdateFrameTitle(doc->GetMailboxId());
}

// Also finds a document without holders that stays for a refused save. OpenMailbox then takes up
// its unsaved content again instead of reading older content from the disk, and IsMailboxOpen
// answers TRUE for it.
CMailboxDoc* CKexMailboxManager::FindOpenMailbox(DWORD mailboxId) const
{
    for (const auto& doc : Store().m_OpenMailboxes) {
        if (doc->GetMailboxId() == mailboxId)
            return doc.get();
    }
    return nullptr;
}

// Gives the caller one hold on the document, to be returned with one CloseMailbox. Null means that
// the id is not in the index or the load did not succeed, and then there is nothing to release.
CMailboxDoc* CKexMailboxManager::OpenMailbox(DWORD mailboxId, BOOL bCheckPassword)
{
    if (CMailboxDoc* doc = FindOpenMailbox(mailboxId)) {
        // An open document is shared and not loaded again, so bCheckPassword has no effect here.
        // With one holder the count goes from 1 to 2, and two releases are needed.
        ++doc->m_iLockCount;
        return doc;
    }
    if (Store().m_pMailboxIndex->FindEntry(mailboxId) == nullptr)
        return nullptr;
    auto doc = std::make_unique<CMailboxDoc>(GetStoreContext(), mailboxId, TRUE);
    if (!doc->Load(bCheckPassword))
        return nullptr;
    // A mailbox read during the upgrade has its files converted before the open works on them.
    doc->ConvertUpgradedFiles();
    // The hold and the place in the list come before the calls below. If those open and close the
    // same mailbox through the manager, they find this document and the count goes 1, 2, 1;
    // without the hold the inner release could destroy it.
    doc->m_iLockCount = 1;
    Store().m_OpenMailboxes.push_back(std::move(doc));
    // doc is empty after the move, so the pointer is taken from the list. It stays valid when the
    // list grows, because the list holds pointers and not the documents themselves.
    CMailboxDoc* opened = Store().m_OpenMailboxes.back().get();
    opened->MoveFaxQueueToDrafts();
    opened->OnOpened();
    return opened;
}

void CKexMailboxManager::SaveForRelease(CMailboxDoc& doc)
{
    // The window's thread goes on at once; the document's last release waits for the disk.
    doc.SaveInBackground();
}

// Returns one hold. With two holders the first release saves, lowers the count to 1 and leaves the
// document open; the second goes on to the flush and the removal. An id that is not open is
// ignored.
void CKexMailboxManager::CloseMailbox(DWORD mailboxId)
{
    CMailboxDoc* doc = FindOpenMailbox(mailboxId);
    if (doc == nullptr)
        return;
    if (doc->GetAutoSave())
        SaveForRelease(*doc);
    if (--doc->m_iLockCount > 0 || Store().m_bClosingAllMailboxes)
        return;
    if (doc->GetAutoSave())
        SaveForRelease(*doc);
    // What the full disk refused is only in this document: it stays until the disk check lands
    // it (RetryRefusedSaves).
    CSaveQueue::Instance().Flush(QString::fromStdString(doc->GetFilePath()));
    // The flush above has to come first, as the outcome of a background save is known only when it
    // has finished. The document then stays listed with a count of 0.
    if (doc->HasRefusedSave())
        return;
    // Searched for only now and by address, because an iterator taken earlier would not survive a
    // change of the list during the save.
    auto it = std::find_if(Store().m_OpenMailboxes.begin(), Store().m_OpenMailboxes.end(),
                           [&](const auto& open) { return open.get() == doc; });
    // Out of the list first: the document's destructor may reach the manager again.
    std::unique_ptr<CMailboxDoc> closing = std::move(*it);
    Store().m_OpenMailboxes.erase(it);
}

BOOL CKexMailboxManager::IsMailboxOpen(DWORD mailboxId) const
{
    return FindOpenMailbox(mailboxId) != nullptr;
}

void CKexMailboxManager::CloseMailboxWindows()
{
    if (!m_pStore)
        return;
    // Closing a window releases its mailbox, which may close that mailbox on the way.
    std::vector<DWORD> ids;
    for (const auto& open : Store().m_OpenMailboxes)
        ids.push_back(open->GetMailboxId());
    // Each id is looked up anew: closing one window may already have erased this or another
    // document, and a kept pointer or iterator would then dangle.
    for (DWORD id : ids) {
        const auto& open = Store().m_OpenMailboxes;
        const auto it = std::find_if(open.begin(), open.end(),
                                     [id](const auto& doc) { return doc->GetMailboxId() == id; });
        if (it != open.end())
            Store().m_Context.Views().CloseWindowsForExit(**it);
    }
}

void CKexMailboxManager::CloseAllMailboxes()
{
    // The windows go first, while the mailboxes they show still stand.
    CloseMailboxWindows();
    Store().m_bClosingAllMailboxes = TRUE;
    // Takes the front until the list is empty, whatever the number of holders. Each document
    // leaves the list before it is destroyed at the end of the pass, so a destructor that looks
    // into the list does not meet it there.
    while (!Store().m_OpenMailboxes.empty()) {
        std::unique_ptr<CMailboxDoc> closing = std::move(Store().m_OpenMailboxes.front());
        Store().m_OpenMailboxes.erase(Store().m_OpenMailboxes.begin());
    }
    Store().m_bClosingAllMailboxes = FALSE;
}

std::string CKexMailboxManager::GetMailboxPath(DWORD mailboxId) const
{
    // The two parts are joined without a separator, so the default directory must end in a slash.
    // Id 42 gives "00000042.mbx"; eight digits is the least width, and a longer id is not cut.
    return QStringLiteral("%1%2.mbx")
        .arg(QString::fromStdString(m_paths.GetDefaultDir()))
        .arg(mailboxId, 8, 10, QLatin1Char('0'))
        .toStdString();
}

// Prepares the mailbox's directory and greeting; the index entry and the document come from
// AddMailbox. The path follows from the id, and a directory named in the record is not looked at.
int CKexMailboxManager::CreateMailbox(MAILBOX_RECORD& record, BOOL bFillDefaults,
                                      CStoreHost::CreateMode mode)
{
    const std::string path = GetMailboxPath(record.idMailbox);
    // Fresh discards what an earlier mailbox with this id left behind. The other modes keep the
    // directory, and with it a greeting that is already there.
    if (mode == CStoreHost::CreateMode::Fresh)
        DeleteDirectoryTree(path);
    QDir().mkpath(QString::fromStdString(path));
    const std::string greeting = storefiles::AppendPath(path, kDefaultGreeting);
    if (mode == CStoreHost::CreateMode::Fresh || !storefiles::FileExists(greeting))
        storefiles::CopyFileWithTimes(
            storefiles::AppendPath(m_paths.GetDefaultDir(), kDefaultGreeting), greeting);
    // Without defaults the caller's record stays exactly as it was passed in.
    if (!bFillDefaults)
        return 0;
    MAILBOX_RECORD defaults;
    defaults.idMailbox = record.idMailbox;
    // Only mailbox 0 gets a name here. The others keep an empty one, which AddMailbox replaces
    // with a name made from the id.
    defaults.strUserName = record.idMailbox == 0
                               ? Store().m_pStoreHost->LoadString(IDS_SYSTEM_MAILBOX_NAME)
                               : std::string();
    // The slash is needed by the next line and by AddMailbox, which both append a file name
    // directly.
    defaults.strMailboxDir = path + '/';
    defaults.strGreetingFilename = defaults.strMailboxDir + kDefaultGreeting;
    defaults.addrForward.m_dwKind = 0xFFFF;
    // Replaces the whole record: apart from the id, whatever the caller had filled in is gone.
    record = defaults;
    return 0;
}

CKexMailboxManager::OwnerDetails CKexMailboxManager::GetOwnerDetails() const
{
    OwnerDetails owner;
    owner.strName = kxhelpGetFormattedName(1, RegistrationValue(m_settings, "FirstName"),
                                           RegistrationValue(m_settings, "LastName"));
    owner.strCompany = RegistrationValue(m_settings, "Company");
    std::string address = RegistrationValue(m_settings, "Street");
    // Separators depend on the parts before them. Street "1 Elm St", city "Salem", state "OR" and
    // zip code "97301" give the street, a line break, "Salem", the city separator, "OR", the
    // spacing and "97301"; a zip code alone stands without any separator.
    if (!address.empty())
        address += "\r\n";
    const std::string city = RegistrationValue(m_settings, "City");
    address += city;
    if (!city.empty())
        address += Store().m_pStoreHost->LoadString(IDS_ADDRESS_CITY_SEPARATOR);
    address += RegistrationValue(m_settings, "State");
    if (!address.empty())
        address += Store().m_pStoreHost->LoadString(IDS_SPACING);
    address += RegistrationValue(m_settings, "ZipCode");
    owner.strAddress = address;
    owner.strVoice = RegistrationValue(m_settings, "VoiceNumber");
    owner.strFax = RegistrationValue(m_settings, "FaxNumber");
    return owner;
}

void CKexMailboxManager::FillOwnerDetails(CMailboxDoc& doc) const
{
    const OwnerDetails owner = GetOwnerDetails();
    // Starts from the document's present owner, so that fields not set below keep their values.
    MAILBOX_OWNER details = doc.GetOwner();
    details.strName = owner.strName;
    details.strCompany = owner.strCompany;
    details.strAddress = owner.strAddress;
    details.strVoice = owner.strVoice;
    details.strFax = owner.strFax;
    doc.SetOwner(details);
}

// Enters a mailbox in the index and makes and saves its first document; answers 0, or -1 after
// taking everything back. The directory in the record should exist already, as CreateMailbox makes
// it.
int CKexMailboxManager::AddMailbox(MAILBOX_RECORD& record)
{
    // The mailbox file has the same form of name as its directory: for id 42 it is "00000042.mbx"
    // inside "00000042.mbx/".
    const std::string file = QStringLiteral("%1%2.mbx")
                                 .arg(QString::fromStdString(record.strMailboxDir))
                                 .arg(record.idMailbox, 8, 10, QLatin1Char('0'))
                                 .toStdString();
    // An entry already held for this id goes first, so adding it again does not leave two.
    Store().m_pMailboxIndex->RemoveEntry(record.idMailbox);
    if (record.strUserName.empty())
        record.strUserName = FormatStoreString(GetStoreContext(), IDS_DEFAULT_MAILBOX_NAME,
                                               {FormatArg(record.idMailbox)}, 31);
    auto entry = std::make_unique<CMailboxIndexEntry>(GetStoreContext().Now());
    entry->m_strFilename = file;
    entry->m_strName = record.strUserName;
    entry->m_dwMailboxId = record.idMailbox;
    Store().m_pMailboxIndex->AddEntry(std::move(entry));

    auto owned = std::make_unique<CMailboxDoc>(GetStoreContext(), record.idMailbox, FALSE);
    CMailboxDoc& doc = *owned;
    FillOwnerDetails(doc);
    // This hold is given back by CloseMailbox below. The document is listed before it is filled,
    // so store code that looks the id up meanwhile finds this one.
    ++doc.m_iLockCount;
    Store().m_OpenMailboxes.push_back(std::move(owned));
    doc.SetRecord(record);
    doc.CreateStandardFolders();
    doc.SetModifiedFlag();
    // Saved here with the result in hand, while a failure can still be undone; the save in
    // CloseMailbox returns nothing to its caller.
    if (auto saved = doc.SaveModified(); !saved) {
        GetStoreContext().User().ReportSaveFailure(saved.error());
        GetStoreContext().User().ShowWarning(IDS_CANNOT_CREATE_MAILBOX);
        Store().m_pMailboxIndex->RemoveEntry(record.idMailbox);
        // Nothing of the new mailbox stays: not its half-made document, not its directory.
        doc.SetModifiedFlag(FALSE);
        // Takes away the document pushed above, so no step in between may leave another one at the
        // end of the list. After this line doc no longer refers to anything.
        Store().m_OpenMailboxes.pop_back();
        DeleteDirectoryTree(record.strMailboxDir);
        return -1;
    }
    CloseMailbox(record.idMailbox);
    // The system mailbox keeps reference copies of every mailbox's messages: a new default
    // mailbox takes them of every mailbox, any other mailbox has its own brought up to date.
    if (record.idMailbox != CMailboxDoc::GetDefaultMailboxId(m_settings)) {
        CMailboxDoc::SyncSystemReferences(GetStoreContext(), record.idMailbox);
    } else {
        // Copied so that the walk does not depend on the index while the references are brought up
        // to date.
        std::vector<DWORD> ids;
        for (const auto& indexed : Store().m_pMailboxIndex->GetEntries())
            ids.push_back(indexed->m_dwMailboxId);
        for (DWORD id : ids)
            CMailboxDoc::SyncSystemReferences(GetStoreContext(), id);
    }
    return 0;
}

// Deletes without asking the user, unlike ConfirmDeleteMailbox, and refuses with -1 while the
// mailbox is open. The directory removed is the one named in the caller's record, so that field
// must be right.
int CKexMailboxManager::DeleteMailbox(MAILBOX_RECORD& record)
{
    if (IsMailboxOpen(record.idMailbox))
        return -1;
    Store().m_pMailboxIndex->RemoveEntry(record.idMailbox);
    DeleteDirectoryTree(record.strMailboxDir);
    return 0;
}

BOOL CKexMailboxManager::UpgradeMailboxesIfAsked()
{
    m_bUpgradeMailboxes = FALSE;
    const auto asked = m_settings.GetRegistryLocalBinary(kUpgradeKey, kUpgradeValue);
    // A missing value, an empty one and one of zeros alone all mean no upgrade; the bytes 01 00 00
    // 00 ask for one.
    if (!asked || std::none_of(asked->begin(), asked->end(), [](BYTE b) { return b != 0; }))
        return FALSE;
    // The store reads this flag through its host while the upgrade runs, so it must be set before
    // the call and cleared after it.
    m_bUpgradeMailboxes = TRUE;
    UpgradeMailboxes();
    m_bUpgradeMailboxes = FALSE;
    const std::array<BYTE, 4> done{};
    // Written after the upgrade has returned: if the program ends halfway, the request still
    // stands at the next start.
    m_settings.SetRegistryLocalBinary(kUpgradeKey, kUpgradeValue, done);
    return TRUE;
}

void CKexMailboxManager::UpgradeMailboxes()
{
    UpgradeMailboxesFrom18To20(GetStoreContext());
}

// Answers 0 when the mailbox is gone and -1 when it stays. Once OpenMailbox has succeeded, each
// way out must release that hold.
int CKexMailboxManager::ConfirmDeleteMailbox(DWORD mailboxId)
{
    CStoreUser& user = GetStoreContext().User();
    if (mailboxId == 0) {
        // Formatted twice: the first pass puts in the length of mailbox numbers, and its result is
        // the format in which the second pass places the number 0.
        const std::string once =
            FormatStoreString(GetStoreContext(), IDS_CANNOT_DELETE_FIRST_MAILBOX,
                              {FormatArg(Store().m_pMailboxData->GetMailboxNumberLength())}, 256);
        user.ShowWarningText(FormatStoreText(once, {FormatArg(0)}, 256));
        return -1;
    }
    CMailboxIndex& index = *Store().m_pMailboxIndex;
    // A copy, because the name is still wanted for the later message.
    const std::string name = index.GetMailboxName(mailboxId);
    if (!user.AskYesNoText(FormatStoreString(GetStoreContext(), IDS_CONFIRM_DELETE_MAILBOX,
                                             {FormatArg(name)}, 256)))
        return -1;
    CMailboxDoc* doc = OpenMailbox(mailboxId, FALSE);
    if (doc == nullptr) {
        // OpenMailbox answers null for two reasons. Without an entry there is nothing to delete;
        // with one, the mailbox is listed but could not be loaded, and the steps below take it off
        // the list without deleting its files.
        if (!index.FindEntry(mailboxId))
            return -1;
        // Its files may be worth saving: they leave the name a new mailbox would take, and
        // where they cannot, the entry stays too.
        if (QFileInfo(QString::fromStdString(GetMailboxPath(mailboxId))).isDir() &&
            MoveMailboxDirAside(mailboxId).empty())
            return -1;
        index.RemoveEntry(mailboxId);
        CMailboxDoc::SyncSystemReferences(GetStoreContext(), mailboxId);
        return 0;
    }
    // The open above did not ask for the password, so it is checked here, before any window is
    // closed or file touched.
    if (!doc->CheckPassword()) {
        CloseMailbox(mailboxId);
        return -1;
    }
    // The panel lets go of the mailbox it shows before anything of it goes.
    if (CAppPanel* panelServices = m_panelServices();
        panelServices && panelServices->GetShownMailboxId() == mailboxId) {
        // Sent and not posted, so the panel has handled the command before the deletion goes on.
        if (const HWND panel = m_panelWindow())
            ::SendMessage(panel, WM_COMMAND, ID_PANEL_NEXT_MAILBOX, 0);
    }
    // Comes before the count is tested, so that a hold which the mailbox's own window gives back
    // on closing is not taken for another user's.
    GetStoreContext().Views().CloseMailboxWindow(mailboxId);
    // Another holder (a viewer, the call handler) still uses it: its directory must stay.
    if (doc->m_iLockCount > 1) {
        CloseMailbox(mailboxId);
        user.ShowWarningText(
            FormatStoreString(GetStoreContext(), IDS_MAILBOX_IN_USE, {FormatArg(name)}, 256));
        return -1;
    }
    CMailboxDoc::SyncSystemReferences(GetStoreContext(), mailboxId);
    // Copied because CloseMailbox destroys the document that owns the record, and the path is
    // needed after that.
    const std::string dir = doc->GetRecordPtr()->strMailboxDir;
    index.RemoveEntry(mailboxId);
    // With the change flag and auto-save off, CloseMailbox does not save the document on its way
    // out. The directory goes last, when the document no longer uses it.
    doc->SetModifiedFlag(FALSE);
    doc->SetAutoSave(FALSE);
    CloseMailbox(mailboxId);
    DeleteDirectoryTree(dir);
    return 0;
}

// Renames the mailbox's directory and returns its new path. Empty means either that there was no
// directory or that the move failed, so ConfirmDeleteMailbox checks for the directory itself
// before it reads empty as failure.
std::string CKexMailboxManager::MoveMailboxDirAside(DWORD mailboxId)
{
    const QString dir = QString::fromStdString(GetMailboxPath(mailboxId));
    if (!QFileInfo(dir).isDir())
        return {};
    QString target = dir + ".removed";
    // Earlier leftovers are kept: the first is "00000042.mbx.removed", the next
    // "00000042.mbx.removed-2", then "-3", until a name is free.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = dir + ".removed-" + QString::number(n);
    if (!kx::PutInPlaceDurably(dir, target, kx::CDurableFile::Reporting::ByCaller,
                               kx::ExistingTarget::Keep)) {
        AppendErrorLog("mailbox " + std::to_string(mailboxId) +
                       ": its directory could not be moved aside; it is left as it is");
        return {};
    }
    return target.toStdString();
}
