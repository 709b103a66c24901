// A recording stand-in for the application around the message store, and a test fixture that
// gives each test a fresh data and configuration directory with the fake installed.
#pragma once

#include "platform/kxhelp/CKxHelpSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CStoreClock.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreUser.h"
#include "store/CStoreViews.h"
#include "tests/support/TestIsolation.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

// The host with the user's side and the views: it records warnings, questions, the password and
// save-file dialogs, save failures, printing and the parts shown. The message boxes, the dialogs
// of the message operations and the mailbox windows belong to FakeStoreServices
// (MailboxFixture.h), which tests of message operations install over it; here they fail the test.
class FakeStoreHost : public CStoreHost, public CStoreUser, public CStoreViews
{
public:
    using WindowFont = CStoreUser::WindowFont;

    FakeStoreHost();

    CMailboxData& GetMailboxData() override { return *m_pData; }
    CMailboxIndex& GetMailboxIndex() override { return *m_pIndex; }
    bool IsUpgradingMailboxes() const override { return m_bUpgrading; }
    std::string GetDefaultDirectory() override { return kxhelpGetDefaultDirectory(); }
    std::string LoadString(UINT id) override;
    std::string GetCurrentCountryCode() override { return m_strCountry; }
    std::string GetCurrentCityCode() override { return m_strCity; }
    int GetOutgoingLineIndex() override { return 1; }
    void MarkMailboxModified(DWORD mailboxId, MarkMode mode) override;
    MessageLookup FindMessageInOpenMailbox(DWORD mailboxId, DWORD messageId) override;
    void UpdateAllMailboxFrames() override { ++m_nFrameUpdates; }
    std::optional<std::string> GetDefaultCoverPageFile(DWORD mailboxId) override;
    DiskFullChoice AskAfterDiskFull() override;
    void ReportSaveFailure(const StoreFileError& error) override;

    // The manager: documents the test has opened (m_Open), without lock counting.
    CMailboxDoc* OpenMailbox(DWORD mailboxId, BOOL checkPassword) override;
    void CloseMailbox(DWORD) override {}
    BOOL IsMailboxOpen(DWORD mailboxId) override { return m_Open.count(mailboxId) != 0; }
    int CreateMailbox(MAILBOX_RECORD& record, BOOL fillDefaults, CreateMode mode) override;
    // Writes the first record file: the record, the standard folders.
    int AddMailbox(MAILBOX_RECORD& record) override;
    std::string GetMailboxPath(DWORD mailboxId) override;

    BOOL CanRecordConversation() override { return m_bCanRecord; }
    BOOL IsVoiceDeliveryEnabled() override { return m_bVoiceDelivery; }
    ScreenArea GetScreenArea() override { return {1024, 768, 19}; }
    Playback PlayMessage(const std::string& path, CTreeObject*) override;
    std::optional<DWORD> GetPlaybackPosition(const CTreeObject*) override { return std::nullopt; }
    void StopMessagePlayback() override { ++m_nStops; }
    void UpdateMessageCount() override { ++m_nCountUpdates; }
    // Printing records what was printed and answers m_bPrintWorks.
    BOOL PrintFaxPages(const std::string& printer, const std::string& tiffPath) override;
    BOOL PrintRichText(const std::string& printer, const std::string& rtfPath) override;
    BOOL ShowComponent(CMsgComponent& component, ComponentView view) override;
    Answer MessageBox(QObject*, const std::string& text, Buttons, Icon) override;
    BOOL IsShiftDown() override { return FALSE; }
    BOOL EditRecipients(QObject*, Recipients&) override;
    std::optional<CTime> ChooseSendTime(QObject*, CTime, int) override;
    std::optional<WindowFont> ChooseFont(QObject*, const WindowFont&) override;
    std::optional<std::string> RecordSound(QObject*, const std::string&) override;
    std::optional<ReplyAddress> ChooseReplyAddress(QObject*, const ReplyAddress&) override;
    void UpdateViews(DWORD, DWORD) override {}
    BOOL OpenMailboxWindow(CMailboxDoc&) override;
    BOOL CloseMailboxWindow(DWORD) override { return FALSE; }
    void CloseWindowsForExit(CMailboxDoc&) override {}
    void UpdateFrameTitle(DWORD) override {}
    std::optional<WindowFont> GetMailboxWindowFont(DWORD) override { return std::nullopt; }
    void SetMailboxWindowFont(DWORD, const WindowFont&) override {}
    void ShowMailboxProperties(QObject*, CMailboxDoc&) override;
    CMessageViewer* CreateViewer(CMessage&, QObject*) override;
    void RunIdleOnce() override {}
    void PlayErrorSound() override { ++m_nErrorSounds; }
    void ShowWarning(UINT stringId) override { m_Warnings.push_back(stringId); }
    void ShowWarningText(const std::string& text) override { m_WarningTexts.push_back(text); }
    BOOL AskYesNo(UINT stringId) override;
    BOOL AskYesNoText(const std::string& text) override;
    BOOL AskNewRecordAfterDamage(DWORD mailboxId, BOOL bSystem, const std::string& keptAs) override;
    BOOL VerifyPassword(const std::string& title, UINT errorId,
                        const std::function<bool(const std::string&)>& matches) override;
    std::optional<std::string> ChooseSaveFile(UINT, UINT) override { return m_saveTarget; }
    std::optional<std::string> ChooseOpenFile(QObject*, UINT, UINT) override
    {
        return m_openTarget;
    }

    // The store the fake belongs to; its documents are made with it.
    CStoreContext* m_pContext = nullptr;
    std::unique_ptr<CMailboxData> m_pData;
    std::unique_ptr<CMailboxIndex> m_pIndex;
    bool m_bUpgrading = false;
    std::map<UINT, std::string> m_Strings;
    std::string m_strCountry = "1";
    std::string m_strCity = "206";
    MessageLookup m_lookup = MessageLookup::NotFound;
    std::vector<std::pair<DWORD, MarkMode>> m_Marks;
    std::vector<StoreFileError> m_SaveFailures;
    int m_nFrameUpdates = 0;
    int m_nDiskFullQuestions = 0;
    int m_nRetriesAllowed = 0; // answers Retry this often after a full disk, then GiveUp

    std::map<DWORD, CMailboxDoc*> m_Open;
    std::vector<std::pair<DWORD, CreateMode>> m_Creates;
    bool m_bCanRecord = false;
    bool m_bVoiceDelivery = false;
    bool m_bAnswerYes = false;
    std::vector<UINT> m_Questions;
    std::vector<std::string> m_QuestionTexts;
    std::vector<UINT> m_Warnings;
    std::vector<std::string> m_WarningTexts;
    std::vector<std::string> m_DamageReports;
    std::vector<std::string> m_TypedPasswords; // what the password dialog is given, in order
    std::optional<std::string> m_saveTarget;
    std::optional<std::string> m_openTarget; // the open-file dialog's answer
    std::vector<std::string> m_Played;
    Playback m_playback = Playback::Started;
    int m_nStops = 0;
    int m_nCountUpdates = 0;
    int m_nErrorSounds = 0;
    bool m_bPrintWorks = true;
    std::vector<std::pair<std::string, std::string>> m_Printed; // printer, file
    std::vector<std::pair<CMsgComponent*, ComponentView>> m_Shown;
};

// The call handler and the panel's error report, which the store's own tests never reach; tests of
// message operations use FakeStoreServices (MailboxFixture.h).
class UnexpectedStoreServices : public CStoreServices
{
public:
    void PostOutgoingCheck() override { ADD_FAILURE() << "unexpected outgoing check"; }
    BOOL IsCallHandlerIdle() override;
    void StopTransmission() override { ADD_FAILURE() << "unexpected stop of a transmission"; }
    BOOL IsPagerSupported() override;
    void ReportError(const std::string& text) override
    {
        ADD_FAILURE() << "unexpected error " << text;
    }
};

// The store's clock in tests: the machine's time until a test sets its own.
class TestStoreClock : public CStoreClock
{
public:
    CTime Now() const override { return m_now ? *m_now : CStoreClock::Now(); }

    std::optional<CTime> m_now;
};

class StoreTest : public testing::Test
{
protected:
    explicit StoreTest(std::unique_ptr<FakeStoreHost> host = std::make_unique<FakeStoreHost>());
    ~StoreTest() override;

    QString DataPath(const QString& name) const
    {
        return m_dir.Path(QStringLiteral("data/") + name);
    }
    static QByteArray ReadFile(const QString& path);
    static void WriteFile(const QString& path, const QByteArray& bytes);

    TestIsolation m_dir;
    std::unique_ptr<FakeStoreHost> m_host;
    UnexpectedStoreServices m_noServices;
    TestStoreClock m_clock;
    CKxHelpSettings m_settings;
    CStoreContext m_context;
};

// What a storing archive writes.
QByteArray StoredBytes(const std::function<void(CArchive&)>& write);
QByteArray StoredBytes(CObject& object);

// Runs a save of the file in a child process that is killed after it wrote the whole new
// content, before the commit; true when the child died by the signal.
bool KillDuringSave(const QString& path, const std::function<void(CArchive&)>& write);

// Little-endian pieces for writing fixtures out by hand.
QByteArray W(unsigned value);
QByteArray DW(unsigned value);
// A string with its one-byte length prefix.
QByteArray S(const char* text);
