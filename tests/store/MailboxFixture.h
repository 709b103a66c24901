// Real mailboxes in the test's data directory: a mailbox manager that loads, shares by lock
// count and saves at the last release, recording stand-ins for the call handler, the panel and
// the message windows, and a printable image part with a file of its own.
#pragma once

#include "FakeStoreHost.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMessageViewer.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"
#include "store/CStoreServices.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The mailbox manager on the files: the first open loads, the last release saves and deletes.
class ManagedStoreHost : public FakeStoreHost
{
public:
    CMailboxDoc* OpenMailbox(DWORD mailboxId, BOOL checkPassword) override;
    void CloseMailbox(DWORD mailboxId) override;
    BOOL IsMailboxOpen(DWORD mailboxId) override { return m_Docs.count(mailboxId) != 0; }
    // Releases whatever is still open (the end of a test).
    void CloseAll();

    struct Held
    {
        std::unique_ptr<CMailboxDoc> doc;
        int locks = 0;
    };
    std::map<DWORD, Held> m_Docs;
    std::vector<DWORD> m_FailingOpens; // mailboxes that cannot be opened
};

class FakeViewer : public CMessageViewer
{
public:
    explicit FakeViewer(CMessage& message) : m_message(message) {}
    BOOL IsShownNormally() const override { return TRUE; }
    void Show(int) override {}
    void Activate(int) override { ++m_nActivations; }
    void PostClose() override { ++m_nCloseRequests; }
    void Destroy() override;
    void PostCommand(UINT id) override { m_Commands.push_back(id); }
    void OpenComponent(CMsgComponent*) override {}
    void SelectComponent(CMsgComponent*) override {}
    void CloseComponent(CMsgComponent*) override {}
    void FillComponentTree() override {}
    void UpdateToolTips() override {}
    void RefreshHeader() override {}

    CMessage& m_message;
    int m_nActivations = 0;
    int m_nCloseRequests = 0;
    bool m_bDestroyed = false;
    std::vector<UINT> m_Commands;
};

// The call handler, the message boxes and dialogs of the message operations and the mailbox
// windows; the rest of the user's side and the views go on to the host's recorders.
class FakeStoreServices : public CStoreServices, public CStoreUser, public CStoreViews
{
public:
    using WindowFont = CStoreUser::WindowFont;

    void PlayErrorSound() override { m_pHost->PlayErrorSound(); }
    void ShowWarning(UINT stringId) override { m_pHost->ShowWarning(stringId); }
    void ShowWarningText(const std::string& text) override { m_pHost->ShowWarningText(text); }
    BOOL AskYesNo(UINT stringId) override { return m_pHost->AskYesNo(stringId); }
    BOOL AskYesNoText(const std::string& text) override { return m_pHost->AskYesNoText(text); }
    BOOL AskNewRecordAfterDamage(DWORD mailboxId, BOOL bSystem, const std::string& keptAs) override
    {
        return m_pHost->AskNewRecordAfterDamage(mailboxId, bSystem, keptAs);
    }
    BOOL VerifyPassword(const std::string& title, UINT errorId,
                        const std::function<bool(const std::string&)>& matches) override
    {
        return m_pHost->VerifyPassword(title, errorId, matches);
    }
    std::optional<std::string> ChooseSaveFile(UINT descriptionId, UINT titleId) override
    {
        return m_pHost->ChooseSaveFile(descriptionId, titleId);
    }
    std::optional<std::string> ChooseOpenFile(QObject* owner, UINT descriptionId,
                                              UINT titleId) override
    {
        return m_pHost->ChooseOpenFile(owner, descriptionId, titleId);
    }
    DiskFullChoice AskAfterDiskFull() override { return m_pHost->AskAfterDiskFull(); }
    void ReportSaveFailure(const StoreFileError& error) override
    {
        m_pHost->ReportSaveFailure(error);
    }
    BOOL ShowComponent(CMsgComponent& component, ComponentView view) override
    {
        return m_pHost->ShowComponent(component, view);
    }
    BOOL PrintFaxPages(const std::string& printer, const std::string& tiffPath) override
    {
        return m_pHost->PrintFaxPages(printer, tiffPath);
    }
    BOOL PrintRichText(const std::string& printer, const std::string& rtfPath) override
    {
        return m_pHost->PrintRichText(printer, rtfPath);
    }
    void UpdateFrameTitle(DWORD mailboxId) override { m_FrameTitles.push_back(mailboxId); }

    void PostOutgoingCheck() override { ++m_nOutgoingChecks; }
    BOOL IsCallHandlerIdle() override { return m_bIdle; }
    void StopTransmission() override { ++m_nStops; }
    BOOL IsPagerSupported() override { return m_bPager; }
    void ReportError(const std::string& text) override { m_Errors.push_back(text); }
    void UpdateViews(DWORD mailboxId, DWORD folderType) override
    {
        m_Views.emplace_back(mailboxId, folderType);
    }
    BOOL OpenMailboxWindow(CMailboxDoc&) override { return ++m_nWindowOpens > 0; }
    BOOL CloseMailboxWindow(DWORD) override { return FALSE; }
    void CloseWindowsForExit(CMailboxDoc&) override {}
    std::optional<WindowFont> GetMailboxWindowFont(DWORD) override { return m_windowFont; }
    void SetMailboxWindowFont(DWORD, const WindowFont& font) override { m_windowFont = font; }
    void ShowMailboxProperties(QObject*, CMailboxDoc&) override { ++m_nPropertySheets; }
    std::optional<WindowFont> ChooseFont(QObject*, const WindowFont&) override
    {
        return m_chosenFont;
    }
    std::optional<std::string> RecordSound(QObject*, const std::string&) override
    {
        return m_recording;
    }
    CMessageViewer* CreateViewer(CMessage& message, QObject*) override;
    Answer MessageBox(QObject*, const std::string& text, Buttons, Icon) override;
    BOOL IsShiftDown() override { return m_bShift; }
    void RunIdleOnce() override { ++m_nIdleRuns; }
    BOOL EditRecipients(QObject*, Recipients& recipients) override;
    std::optional<CTime> ChooseSendTime(QObject*, CTime, int) override { return m_sendTime; }
    std::optional<ReplyAddress> ChooseReplyAddress(QObject*, const ReplyAddress&) override
    {
        return m_reply;
    }

    FakeStoreHost* m_pHost = nullptr;
    std::vector<DWORD> m_FrameTitles;
    int m_nOutgoingChecks = 0;
    int m_nWindowOpens = 0;
    int m_nPropertySheets = 0;
    std::optional<WindowFont> m_windowFont;
    std::optional<WindowFont> m_chosenFont;
    std::optional<std::string> m_recording;
    int m_nStops = 0;
    int m_nIdleRuns = 0;
    bool m_bIdle = true;
    bool m_bPager = true;
    bool m_bShift = false;
    std::vector<std::string> m_Errors;
    std::vector<std::string> m_Boxes;
    std::deque<Answer> m_Answers; // given in order; Yes once they run out
    std::vector<std::pair<DWORD, DWORD>> m_Views;
    std::vector<std::unique_ptr<FakeViewer>> m_Viewers;
    // The recipients dialog: OK with these lists when set, else Cancel.
    std::optional<std::vector<std::pair<std::string, DWORD>>> m_recipients;
    std::optional<CTime> m_sendTime;
    std::optional<ReplyAddress> m_reply;
};

class MailboxTest : public StoreTest
{
protected:
    MailboxTest();
    ~MailboxTest() override;

    ManagedStoreHost& Host() { return static_cast<ManagedStoreHost&>(*m_host); }
    // A new mailbox on disk, opened for the whole test.
    CMailboxDoc& MakeMailbox(DWORD id, const char* name);
    // A received message from a telephone caller, with a sound part and/or an image part.
    CIncoming* Receive(CMailboxDoc& mailbox, bool sound, bool image,
                       const std::string& callerNumber = "5551234");
    std::unique_ptr<COutgoing> NewOutgoing(CMailboxDoc& mailbox, DWORD folder);
    CAudio* AddSound(CMailboxDoc& mailbox, CMessage& message);
    CFax* AddImage(CMailboxDoc& mailbox, CMessage& message);
    static std::vector<DWORD> Ids(const CMailboxDoc& mailbox, DWORD folder);
    // The component files of the mailbox directory.
    static QStringList Files(const CMailboxDoc& mailbox);

    FakeStoreServices m_services;
};
