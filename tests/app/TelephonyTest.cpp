// The application's telephone line: the product line and its placeholder, the logged lines, the
// dialling translation shown as a table of cases, the line-support codes and the modem questions,
// and the re-initialisation of the telephony interface.
#include "app/CAppPanel.h"
#include "app/CKexApp.h"
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineFarEnd.h"
#include "platform/line/CLineProvider.h"
#include "platform/line/sip/CSipAccountStore.h"
#include "platform/line/sip/CSipLineKind.h"
#include "platform/line/sip/CSipModule.h"
#include "platform/line/sip/CSipPasswordStore.h"
#include "platform/line/sip/CSipStackServices.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/CResourceModuleWriter.h"
#include "platform/tapi/CTapiCall.h"
#include "platform/tapi/CTapiCallingCard.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/CWnd.h"
#include "platform/win/Wait.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/TestIsolation.h"
#include "uisupport/CErrorLogFile.h"
#include "uisupport/ErrorLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The panel's side of the application, noting what its status line is told of the lines.
class CLineStatusPanel : public CAppPanel
{
public:
    // Apart from ShowLineStatus, the overrides of this panel do nothing or return a fixed value,
    // so the application runs with a panel attached and the test sees nothing but the line status.
    int PlayMessage(const std::string&, CTreeObject*) override { return -1; }
    void StopMessagePlayback() override {}
    std::optional<DWORD> GetPlaybackPosition(const CTreeObject*) const override
    {
        return std::nullopt;
    }
    void UpdateMessageCount() override {}
    DWORD GetShownMailboxId() const override { return 0; }
    void ReportError(const std::string&) override {}
    void ShowLineStatus(const std::string& text) override { m_shown.push_back(text); }
    BOOL HasOemServer() const override { return FALSE; }
    void PlayErrorSound(const std::string&) override {}

    // Every status text in the order it arrived, so back() is the latest one shown. Earlier texts
    // are kept, which lets a test look at the final state without fixing how many steps led there.
    std::vector<std::string> m_shown;
};

// A call-log line that writes down what the application asks of it.
class CRecordingLogLine : public CLogLineBase
{
public:
    // One start or end as the application reported it. bWithCall holds whether a call object was
    // passed, not the pointer, so an entry stays usable after the call is gone. dwResult is 0 for
    // a start, which has no result.
    struct Activity
    {
        bool bStart;
        bool bWithCall;
        DWORD dwActivity;
        DWORD dwResult;
    };
    std::vector<Activity> m_activities;
    // The owner values in order of arrival, repeats included, so a test can compare the whole
    // sequence and not just the last state.
    std::vector<BOOL> m_owner;
    // The start value means that OpenMonitor has not run yet. It has to differ from 0, because 0
    // is a real line index that the tests check for.
    DWORD m_dwOpenedIndex = 0xFFFFFFFF;

    // The index is noted before the line is tried, so it is recorded even when opening fails. The
    // order of the && matters: FindLineIndex has to select the line before lineOpen can open it.
    // The line is opened for real, with monitor privilege, which is why the tests can wait for
    // calls on it.
    BOOL OpenMonitor(DWORD dwLineIndex) override
    {
        m_dwOpenedIndex = dwLineIndex;
        return FindLineIndex(dwLineIndex) &&
               lineOpen(LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_ALL) == LINEERR_OK;
    }
    // A null pCall is valid input: it is what arrives when an activity starts before there is a
    // call.
    void LogCallActivityStart(CTapiCall* pCall, DWORD dwActivity) override
    {
        m_activities.push_back({true, pCall != nullptr, dwActivity, 0});
    }
    void LogCallActivityEnd(CTapiCall* pCall, DWORD dwActivity, DWORD dwResult) override
    {
        m_activities.push_back({false, pCall != nullptr, dwActivity, dwResult});
    }
    void SetLineOwnerKexora(BOOL bOwned) override { m_owner.push_back(bOwned); }
    void RefreshCallLogInfo() override {}
};

// Gives each test an initialised application with the SIP line kind and the test's own strings,
// but with telephony not yet started. A test calls StartTelephony itself, after writing whatever
// settings the start has to find.
class TelephonyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The isolation is checked before anything else, because the steps after it work with
        // settings and files.
        ASSERT_TRUE(m_dir.IsReady());
        m_pApp = std::make_unique<CKexApp>();
        m_pSipLines = std::make_unique<CSipLineKind>(*m_pApp, m_errorLog, m_sipStack);
        // The line kind is registered before any test starts telephony, since the start is what
        // makes the lines of the stored accounts.
        m_pApp->AddLineKind(*m_pSipLines, nullptr);
        ASSERT_TRUE(m_pApp->InitInstance().ok());
        // Over the resource module start-up loaded, so the texts are the test's own.
        pushStrings(false);
        // Set before any test starts telephony, so that the logged lines opened there are
        // recording ones. loggedLine() depends on this.
        m_pApp->SetLogLineFactory([] { return std::make_unique<CRecordingLogLine>(); });
    }
    void TearDown() override
    {
        // The application goes first, while the SIP line kind registered with it and the resource
        // modules are still there.
        m_pApp.reset();
        // The module stack belongs to the process and would carry over into the next test. How
        // many modules it holds varies, as a test may push a second one with pushStrings(true), so
        // they are freed until none is left.
        while (CResourceModuleStack::Process().FreeResourceLibrary()) {
        }
    }

    // The strings the line code shows, and with bPager the pager settings page. The text of a
    // number that cannot be shown is the helper library's, from the shipped module.
    static void pushStrings(bool bPager)
    {
        CResourceModuleWriter writer;
        ASSERT_TRUE(writer.Add(RT_STRING, 0xE000, "Test Title"));
        // Each text carries its own id, so the shown message tells which string was loaded: id
        // 17053 gives "line message 17053".
        for (WORD id : {17053, 17054, 17055, 17056})
            ASSERT_TRUE(writer.Add(RT_STRING, id, "line message " + QByteArray::number(id)));
        if (bPager) {
            // The bytes are no real dialog template. It is the presence of the resource that turns
            // IsPagerSupported from false to true in the modem test.
            ASSERT_TRUE(writer.Add(RT_DIALOG, 18013, "page"));
        }
        auto module = CResourceModule::FromData(writer.Build(), "test-module");
        ASSERT_TRUE(module.ok());
        CResourceModuleStack::Process().PushModule(module.value());
    }

    // Saves location 1 and makes it the current one. The id is fixed, so every call sets the codes
    // of the same location. Id 99 has to stay unused here, because the dialling cases select it to
    // get no location at all.
    static void setLocation(DWORD dwCountry, const char* pszArea, const char* pszOutside,
                            const char* pszLongDistance)
    {
        CTapiLocation location;
        location.SetPermanentLocationId(1);
        location.SetCountryCode(dwCountry);
        location.SetCityCode(pszArea);
        location.SetLocalAccessCode(pszOutside);
        location.SetLongDistanceAccessCode(pszLongDistance);
        ASSERT_TRUE(location.Save().ok());
        ASSERT_TRUE(CTapiLocation::SetCurrentLocationId(1).ok());
    }

    // The cast holds because the factory set in SetUp makes nothing but CRecordingLogLine objects.
    // With no logged line the result is null, so the tests check it first. Ask again after lines
    // are reopened instead of keeping the pointer, as the logged line may be another object by
    // then.
    CRecordingLogLine* loggedLine() const
    {
        return static_cast<CRecordingLogLine*>(m_pApp->GetLoggedLine());
    }

    // A far end that rings the product line.
    std::unique_ptr<CLineFarEnd> ring()
    {
        // Connects through the socket of the default virtual line, so telephony has to be started
        // first. The ring is sent after the far end has reported ready, for which it waits up to
        // five seconds. The function returns once the ring is sent, not once the line has seen it,
        // so callers wait for GetNumCalls themselves. They also keep the returned object, since
        // the far end lives as long as it does.
        auto line = m_pApp->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
        EXPECT_TRUE(line.ok());
        auto pFar = std::make_unique<CLineFarEnd>();
        EXPECT_TRUE(pFar->open(line.value()->socketPath()).ok());
        bool bReady = false;
        QObject::connect(pFar.get(), &CLineFarEnd::ready, [&] { bReady = true; });
        EXPECT_EQ(kx::WaitUntil([&] { return bReady; }, 5s), kx::WaitResult::Satisfied);
        pFar->sendRing(1, LINEMEDIAMODE_INTERACTIVEVOICE);
        return pFar;
    }

    // Members are destroyed in reverse order, so the isolated directory, declared first, outlasts
    // everything that may still use files in it.
    TestIsolation m_dir;
    CErrorLogFile m_errorLog;
    CSipStackServices m_sipStack;
    // Declared after the error log and the SIP stack it is built with, and before the application
    // it is registered with, so that destruction runs in the order TearDown also keeps.
    std::unique_ptr<CSipLineKind> m_pSipLines;
    std::unique_ptr<CKexApp> m_pApp;
};

TEST_F(TelephonyTest, TheFirstSupportedLineBecomesTheOpenProductLineAndStaysOnReopening)
{
    EXPECT_EQ(m_pApp->GetKexoraLine(), nullptr); // before start-up made any line
    ASSERT_TRUE(m_pApp->StartTelephony());
    QRVLine* pLine = m_pApp->GetKexoraLine();
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->GetLineName(), kDefaultLineName);
    EXPECT_TRUE(pLine->IsOpen());
    // The test configured no name, so start-up has chosen the line and written its name to the
    // settings, where later openings find it.
    EXPECT_EQ(kxhelpGetConfigString("", "TapiLineName", ""), kDefaultLineName);
    EXPECT_EQ(m_pApp->GetNumLoggedLines(), 1);
    EXPECT_TRUE(m_pApp->OpenKexoraLine());
    // The addresses are compared, not the names: with the setting unchanged, opening again has to
    // keep the same object, so that pointers to it stay valid.
    EXPECT_EQ(m_pApp->GetKexoraLine(), pLine);
}

// Account and password are stored before StartTelephony, so start-up itself has to make a line of
// them. The virtual line comes first at index 0 and the SIP line follows at index 1.
TEST_F(TelephonyTest, ASipAccountOfTheUserHiveIsALineBesideTheVirtualOne)
{
    {
        // The registry object is released at the end of this block, before start-up reads the
        // account.
        auto hive = kx::CRegistry::open(kx::Hive::User);
        ASSERT_TRUE(hive.ok());
        SipAccount account;
        account.m_strLineName = QStringLiteral("SIP Office");
        account.m_strRegistrar = QStringLiteral("127.0.0.1:9"); // nobody answers there
        account.m_strUser = QStringLiteral("office");
        account.m_strLocalAddress = QStringLiteral("127.0.0.1");
        ASSERT_TRUE(
            CSipAccountStore(*hive.value(), CSipLineKind::AccountsKey()).save(account).ok());
    }
    CSipPasswordStore passwords(CSipLineKind::PasswordDirectory());
    ASSERT_TRUE(passwords.store(QStringLiteral("SIP Office"), "office-secret").ok());
    // Qt reports the owner's rights a second time as those of the current user when the process
    // owns the file. The four flags together therefore mean read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(QFile(QString::fromStdString(passwords.filePath("SIP Office"))).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    CLineStatusPanel panel;
    // Attached before the start, so that the panel receives the status texts from the first line
    // opened.
    m_pApp->SetPanelServices(&panel);
    ASSERT_TRUE(m_pApp->StartTelephony());
    ASSERT_EQ(m_pApp->GetTapiApp()->GetNumLines(), 2u);
    CTapiLine line;
    ASSERT_TRUE(line.FindLineIndex(1));
    EXPECT_EQ(line.GetLineName(), "SIP Office");
    EXPECT_EQ(m_pApp->IsTapiLineSupported("SIP Office"), CKexApp::LNS_SUPPORTED);

    // Start-up has taken the first supported line, the virtual one. The new name takes effect when
    // OpenKexoraLine reads the setting again.
    ASSERT_TRUE(kxhelpSetConfigString("", "TapiLineName", "SIP Office"));
    EXPECT_TRUE(m_pApp->OpenKexoraLine());
    EXPECT_EQ(m_pApp->GetKexoraLine()->GetLineName(), "SIP Office");
    EXPECT_TRUE(m_pApp->GetKexoraLine()->IsOpen());
    // The panel's status line says why the line cannot take calls yet; the error log keeps
    // only what went wrong, and never the password.
    ASSERT_FALSE(panel.m_shown.empty());
    // Being open and being registered are separate states: the line above is already open while
    // the registration, which nobody answers, is still under way.
    EXPECT_EQ(panel.m_shown.back(), "SIP Office: registering");
    QFile log(QString::fromStdString(GetErrorLogPath()));
    // A log that cannot be opened counts as empty, because a run without errors need not have
    // written one.
    const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    EXPECT_FALSE(logged.contains("registering")) << logged.toStdString();
    EXPECT_FALSE(logged.contains("office-secret"));
    // The panel is a local object and ends before the fixture's application does, so the
    // application has to let go of it here.
    m_pApp->SetPanelServices(nullptr);
}

TEST_F(TelephonyTest, WithoutTheSipModuleAnAccountIsReportedUnavailableAndIsNoLine)
{
    {
        auto hive = kx::CRegistry::open(kx::Hive::User);
        ASSERT_TRUE(hive.ok());
        SipAccount account;
        account.m_strLineName = QStringLiteral("SIP Office");
        account.m_strRegistrar = QStringLiteral("127.0.0.1:9");
        account.m_strUser = QStringLiteral("office");
        ASSERT_TRUE(
            CSipAccountStore(*hive.value(), CSipLineKind::AccountsKey()).save(account).ok());
    }
    // The program as start-up makes it, with a SIP stack that cannot be loaded.
    CSipModule missing((m_dir.Root() + "/no-such-kexora-sip.so").toStdString());
    // Replaces the application made in SetUp. The new one has no log-line factory set, so
    // loggedLine() cannot be used in this test.
    m_pApp = std::make_unique<CKexApp>();
    CSipLineKind sipLines(*m_pApp, m_errorLog, missing);
    m_pApp->AddLineKind(sipLines, nullptr);
    ASSERT_TRUE(m_pApp->InitInstance().ok());

    ASSERT_TRUE(m_pApp->StartTelephony());
    EXPECT_EQ(m_pApp->GetTapiApp()->GetNumLines(), 1u); // the virtual line alone
    EXPECT_EQ(sipLines.FindLine("SIP Office"), nullptr);
    EXPECT_TRUE(sipLines.FindAccount("SIP Office")); // the account itself stays
    // No password was stored for this account. A missing one reads as a successful empty result
    // and not as an error.
    EXPECT_EQ(sipLines.ReadPassword("SIP Office").value(), "");
    // With the stack missing, saving reports NotSaved even for an account that is already stored.
    EXPECT_EQ(sipLines.SaveAccount(*sipLines.FindAccount("SIP Office"), "office-secret"),
              CSipLineKind::Saved::NotSaved);
    QFile log(QString::fromStdString(GetErrorLogPath()));
    // Here the log has to exist, unlike in the test before: a SIP stack that does not load is an
    // error and is written down.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // The beginning and the end of the message are compared separately, which leaves the text
    // between them free to vary.
    EXPECT_TRUE(logged.contains("SIP Office: the SIP line cannot be loaded: "))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains("the account stays off.")) << logged.toStdString();
    m_pApp->StopTelephony();
}

TEST_F(TelephonyTest, ASavedSipAccountIsALineAtOnceOrOnceTheCallHasEnded)
{
    ASSERT_TRUE(m_pApp->StartTelephony());
    SipAccount account;
    account.m_strLineName = QStringLiteral("SIP Office");
    account.m_strRegistrar = QStringLiteral("127.0.0.1:9"); // nobody answers there
    account.m_strUser = QStringLiteral("office");
    account.m_strDisplayName = QStringLiteral("Office");
    EXPECT_EQ(m_pSipLines->FindLine("SIP Office"), nullptr);
    {
        // Where the password cannot be kept, the account is not stored either.
        QFile blocker(QString::fromStdString(CSipLineKind::PasswordDirectory()));
        // An ordinary file now occupies the path of the password directory, so the directory
        // cannot be created and storing the password fails.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        EXPECT_EQ(m_pSipLines->SaveAccount(account, "office-secret"),
                  CSipLineKind::Saved::NotSaved);
        EXPECT_FALSE(m_pSipLines->FindAccount("SIP Office"));
        EXPECT_EQ(m_pSipLines->FindLine("SIP Office"), nullptr);
        // The path has to be free again before the next save, which is expected to succeed.
        ASSERT_TRUE(blocker.remove());
    }
    // InUse means that the change has taken effect before SaveAccount returns. No call is in
    // progress, so the lines are rebuilt at once and the new line can be looked up right away.
    ASSERT_EQ(m_pSipLines->SaveAccount(account, "office-secret"), CSipLineKind::Saved::InUse);
    // The lower-case spelling is deliberate: the lookup by line name ignores case.
    ASSERT_NE(m_pSipLines->FindLine("sip office"), nullptr);
    EXPECT_EQ(m_pSipLines->FindAccount("SIP Office")->m_strUser, QStringLiteral("office"));
    EXPECT_EQ(m_pSipLines->ReadPassword("SIP Office").value(), "office-secret");
    const QFile secret(QString::fromStdString(
        CSipPasswordStore(CSipLineKind::PasswordDirectory()).filePath("SIP Office")));
    EXPECT_EQ(secret.permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // The product line is open again on the line it was.
    EXPECT_EQ(m_pApp->GetKexoraLine()->GetLineName(), kDefaultLineName);
    EXPECT_TRUE(m_pApp->GetKexoraLine()->IsOpen());
    EXPECT_EQ(m_pSipLines->FindLine(kDefaultLineName), nullptr); // a virtual line

    // Under a call the lines stay as they are; the change comes once the call has ended.
    auto pFar = ring();
    // The save below depends on this wait. Without a call on the product line it would report
    // InUse instead of AfterTheCall.
    ASSERT_EQ(kx::WaitUntil([&] { return m_pApp->GetKexoraLine()->GetNumCalls() != 0; }, 5s),
              kx::WaitResult::Satisfied);
    account.m_strDisplayName = QStringLiteral("Office, changed");
    ASSERT_EQ(m_pSipLines->SaveAccount(account, "new-secret"), CSipLineKind::Saved::AfterTheCall);
    // The line object keeps the account it was made with until the lines are rebuilt, so it still
    // shows the old display name.
    EXPECT_EQ(m_pSipLines->FindLine("SIP Office")->account().m_strDisplayName,
              QStringLiteral("Office"));
    // False means that nothing was re-initialised: the call still holds the line and the change
    // stays pending.
    EXPECT_FALSE(m_pApp->ReinitTapiIfNeeded());
    pFar->sendHangup(LineDisconnectMode::Normal);
    ASSERT_EQ(kx::WaitUntil([&] { return m_pApp->GetKexoraLine()->GetNumCalls() == 0; }, 5s),
              kx::WaitResult::Satisfied);
    // With the call gone, this call takes in the pending change. The rebuilt line carries the new
    // display name, and the next call returns false because nothing is left to do.
    EXPECT_TRUE(m_pApp->ReinitTapiIfNeeded());
    EXPECT_EQ(m_pSipLines->FindLine("SIP Office")->account().m_strDisplayName,
              QStringLiteral("Office, changed"));
    EXPECT_EQ(m_pSipLines->ReadPassword("SIP Office").value(), "new-secret");
    EXPECT_FALSE(m_pApp->ReinitTapiIfNeeded()); // nothing more to take in

    // Saved with its password as it is (one the dialog could not read): only the settings change.
    account.m_strDisplayName = QStringLiteral("Office, again");
    // std::nullopt leaves the stored password alone, so "new-secret" from the save before is still
    // read back. The call has ended, hence InUse again.
    ASSERT_EQ(m_pSipLines->SaveAccount(account, std::nullopt), CSipLineKind::Saved::InUse);
    EXPECT_EQ(m_pSipLines->FindLine("SIP Office")->account().m_strDisplayName,
              QStringLiteral("Office, again"));
    EXPECT_EQ(m_pSipLines->ReadPassword("SIP Office").value(), "new-secret");
}

TEST_F(TelephonyTest, AnUnknownConfiguredLineIsReportedAndLeavesThePlaceholder)
{
    ASSERT_TRUE(kxhelpSetConfigString("", "TapiLineName", "Modem"));
    // Has to exist before StartTelephony, because the message about the unknown line comes up
    // during the start.
    CScriptedMessageBoxes boxes;
    // The start succeeds although the configured line does not exist: a missing product line is
    // reported to the user but does not count as a failure of telephony.
    ASSERT_TRUE(m_pApp->StartTelephony());
    QRVLine* pLine = m_pApp->GetKexoraLine();
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->GetLineName(), ""); // the placeholder belongs to no line
    EXPECT_FALSE(pLine->IsOpen());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].strText, "line message 17053");
    EXPECT_EQ(boxes.Shown()[0].Icon(), MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Shown()[0].pOwner, nullptr); // no panel yet
    // Once the panel exists, its last active pop-up owns the message.
    CWnd popup;
    ASSERT_TRUE(popup.CreateHidden().ok());
    m_pApp->SetPanelPopupQuery([&] { return &popup; });
    EXPECT_FALSE(m_pApp->OpenKexoraLine());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].pOwner, &popup);
    // An unset name is filled in with the line chosen, but a name that matches no line is left as
    // the user set it.
    EXPECT_EQ(kxhelpGetConfigString("", "TapiLineName", ""), "Modem");
    // Every line is still logged; with only the product line logged there is none to watch.
    EXPECT_EQ(m_pApp->GetNumLoggedLines(), 1);
    ASSERT_TRUE(kxhelpSetConfigInt("", "CallLogAllLines", 0));
    EXPECT_FALSE(m_pApp->OpenLoggedLines());
    EXPECT_EQ(m_pApp->GetLoggedLine(), nullptr);
    // An activity without a logged line is dropped: the call log gains no entry.
    m_pApp->StartCallLogActivity(2);
    m_pApp->EndCallLogActivity(2, 0);
    ASSERT_NE(m_pApp->GetCallLog(), nullptr);
    const auto entries = m_pApp->GetCallLog()->View();
    ASSERT_TRUE(entries.ok());
    EXPECT_TRUE(entries.value().empty());
}

TEST_F(TelephonyTest, LineSupportCodesFollowTheCapabilitiesInTheOrderOfTheTests)
{
    constexpr DWORD kBearers = LINEBEARERMODE_VOICE | LINEBEARERMODE_PASSTHROUGH;
    // The sum of the four media bits that the cases take away one at a time: 0x2 + 0x4 + 0x8 +
    // 0x20 = 0x2E. Without fax, for example, 0x0E remains.
    constexpr DWORD kMedia = 0x2E;
    struct Case
    {
        const char* pszWhat;
        DWORD dwBearers;
        DWORD dwMedia;
        bool bPhone;
        // Matters when bPhone is true; without a phone no capabilities are passed at all.
        DWORD dwHookSwitch;
        int nCode;
        UINT nMessage;
    };
    // Each failing row lacks one requirement except the second, which lacks both the voice bearer
    // and fax. It expects 3 and not 8, which fixes that the bearer is tested before fax. Several
    // codes share a message: 2 to 5 give 17053, and 7 and 9 both give 17055. When adding a row,
    // keep all other capabilities present, or an earlier test may decide the code.
    const Case cases[] = {
        {"everything", kBearers, kMedia, true, PHONEHOOKSWITCHDEV_SPEAKER, 0, 0},
        {"no voice bearer, no fax", LINEBEARERMODE_PASSTHROUGH, kMedia & ~0x20u, true, 2, 3, 17053},
        {"no pass-through", LINEBEARERMODE_VOICE, kMedia, true, 2, 4, 17053},
        {"no unknown media", kBearers, kMedia & ~0x2u, true, 2, 5, 17053},
        {"no interactive voice", kBearers, kMedia & ~0x4u, true, 2, 7, 17055},
        {"no automated voice", kBearers, kMedia & ~0x8u, true, 2, 6, 17056},
        {"no fax", kBearers, kMedia & ~0x20u, true, 2, 8, 17054},
        {"no phone", kBearers, kMedia, false, 0, 2, 17053},
        {"no speaker phone", kBearers, kMedia, true, PHONEHOOKSWITCHDEV_HANDSET, 9, 17055},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        LINEDEVCAPS line;
        line.dwBearerModes = c.dwBearers;
        line.dwMediaModes = c.dwMedia;
        PHONECAPS phone;
        phone.dwHookSwitchDevs = c.dwHookSwitch;
        // A missing phone is passed as a null pointer and gives 2. A phone that is there but has
        // just a handset gives 9, so the two must not be mixed up.
        const int nCode = CKexApp::CheckLineCaps(&line, c.bPhone ? &phone : nullptr);
        EXPECT_EQ(nCode, c.nCode);
        EXPECT_EQ(CKexApp::GetLineSupportMessageId(nCode), c.nMessage);
    }
    EXPECT_EQ(CKexApp::CheckLineCaps(nullptr, nullptr), CKexApp::LNS_NO_LINE);
    EXPECT_EQ(CKexApp::GetLineSupportMessageId(1), 17053u);
    // A code beyond the last one gives 0, as LNS_SUPPORTED does, meaning that there is no message
    // to show.
    EXPECT_EQ(CKexApp::GetLineSupportMessageId(10), 0u);

    ASSERT_TRUE(m_pApp->StartTelephony());
    EXPECT_EQ(m_pApp->IsTapiLineSupported(kDefaultLineName), CKexApp::LNS_SUPPORTED);
    EXPECT_EQ(m_pApp->IsTapiLineSupported("Modem"), CKexApp::LNS_NO_LINE);
    EXPECT_EQ(m_pApp->IsTapiLineSupported(""), CKexApp::LNS_NO_LINE);
    CTapiLine line;
    ASSERT_TRUE(kxhelpSetConfigString("", "TapiLineName", "Modem"));
    // The same name gives LNS_NO_LINE from IsTapiLineSupported. A true result here therefore does
    // not mean that the configured line was found.
    EXPECT_TRUE(m_pApp->FindConfiguredLine(line)); // falls back on line 0
    EXPECT_EQ(line.GetLineIndex(), 0u);
}

TEST_F(TelephonyTest, NumbersTranslateForDiallingAndDisplayByTheKindOfCall)
{
    std::string strUntouched = "untouched";
    // No telephony yet: no line to translate on, the result stays as it was.
    EXPECT_FALSE(m_pApp->TranslateDialableAddress("555-1212", strUntouched, nullptr));
    EXPECT_EQ(strUntouched, "untouched");

    ASSERT_TRUE(m_pApp->StartTelephony());
    CTapiCallingCard card;
    card.SetPermanentCardId(1);
    card.SetCardName("Travel Card");
    card.SetCardNumber("4711");
    // In the card case the rule becomes 18005550100W, then 4711 for H, the literal 1, 206 for F
    // and 5551212 for G. With the outside code 8 in front, that is 818005550100W471112065551212.
    // The displayed form shows [card] where the card number stands.
    card.SetRule(CTapiCallingCard::CallKind::LongDistance, "18005550100W H1FG");
    ASSERT_TRUE(card.Save().ok());
    struct Case
    {
        const char* pszWhat;
        bool bLocation;
        // The code for local calls. The long-distance code is fixed at 8 in the loop below,
        // together with country 1 and area 425.
        const char* pszLocalCode;
        const char* pszNumber;
        // nullptr asks for no card, and an empty name matches none; both give the same result. The
        // lower-case "travel card" still finds "Travel Card".
        const char* pszCard;
        const char* pszDialable;
        const char* pszDisplayable;
        // The displayable form without the outside access code and the blank after it.
        const char* pszStripped;
    };
    // The location's codes decide the prefix. 555-1212 is a local call and gets 9, giving
    // 95551212. (206) 555-1212 leaves area 425, so it becomes 8, 1, 206, 5551212. The number in
    // country 44 becomes 8, 011, 44, 20, 79460000. Without a location there is no access code, so
    // displayed and stripped forms are equal.
    const Case cases[] = {
        {"same area", true, "9", "555-1212", nullptr, "95551212", "9 5551212", "5551212"},
        // The code goes only with its blank: the number's own 9 that follows stays.
        {"number starting with 9", true, "9", "955-1212", nullptr, "99551212", "9 9551212",
         "9551212"},
        // Blanks that the interface puts in front never reach the caller.
        {"blank access code", true, "  ", "555-1212", nullptr, "5551212", "5551212", "5551212"},
        {"other area", true, "9", "(206) 555-1212", nullptr, "812065551212", "8 1 206 5551212",
         "1 206 5551212"},
        {"other country", true, "9", "+44 (20) 7946 0000", nullptr, "8011442079460000",
         "8 011 44 20 79460000", "011 44 20 79460000"},
        {"calling card", true, "9", "(206) 555-1212", "travel card", "818005550100W471112065551212",
         "8 18005550100W [card] 1 206 5551212", "18005550100W [card] 1 206 5551212"},
        {"unknown card", true, "9", "(206) 555-1212", "", "812065551212", "8 1 206 5551212",
         "1 206 5551212"},
        {"no location", false, "", "+1 (206) 555-1212", nullptr, "12065551212", "1 206 5551212",
         "1 206 5551212"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        if (c.bLocation) {
            setLocation(1, "425", c.pszLocalCode, "8");
        } else {
            // No location is saved under 99, so there are no dialling codes to apply.
            ASSERT_TRUE(CTapiLocation::SetCurrentLocationId(99).ok());
        }
        // Fresh strings in every round, so that a result left over from the case before cannot
        // satisfy a check.
        std::string strDialable, strDisplayable, strStripped;
        EXPECT_TRUE(m_pApp->TranslateDialableAddress(c.pszNumber, strDialable, c.pszCard));
        EXPECT_EQ(strDialable, c.pszDialable);
        EXPECT_TRUE(
            m_pApp->TranslateDisplayableAddress(c.pszNumber, strDisplayable, FALSE, c.pszCard));
        EXPECT_EQ(strDisplayable, c.pszDisplayable);
        EXPECT_TRUE(m_pApp->TranslateDisplayableAddress(c.pszNumber, strStripped, TRUE, c.pszCard));
        EXPECT_EQ(strStripped, c.pszStripped);
    }

    std::string strShown = "untouched";
    // An empty number fails in both translations, but the results differ: the display form still
    // writes a text to show, while the dialable form leaves the caller's string untouched. Callers
    // have to look at the return value and not at the string.
    EXPECT_FALSE(m_pApp->TranslateDisplayableAddress("", strShown, FALSE, nullptr));
    EXPECT_EQ(strShown, "(no number)");
    std::string strDial = "untouched";
    EXPECT_FALSE(m_pApp->TranslateDialableAddress("", strDial, nullptr));
    EXPECT_EQ(strDial, "untouched");
}

TEST_F(TelephonyTest, ActivitiesGoToTheLoggedLineOfTheProductLineWithItsCurrentCall)
{
    ASSERT_TRUE(m_pApp->StartTelephony());
    CRecordingLogLine* pLine = loggedLine();
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_dwOpenedIndex, 0u);
    m_pApp->StartCallLogActivity(2); // no call yet: the line keeps it for the next call
    auto pFar = ring();
    // The wait is on the logged line and not on the product line, because it is the logged line's
    // own current call that has to accompany the end of the activity.
    ASSERT_EQ(kx::WaitUntil([&] { return pLine->GetNumCalls(0) == 1; }, 5s),
              kx::WaitResult::Satisfied);
    m_pApp->EndCallLogActivity(2, 1);
    m_pApp->SetLineOwnerKexora(FALSE);
    ASSERT_EQ(pLine->m_activities.size(), 2u);
    EXPECT_TRUE(pLine->m_activities[0].bStart);
    EXPECT_FALSE(pLine->m_activities[0].bWithCall);
    EXPECT_FALSE(pLine->m_activities[1].bStart);
    EXPECT_TRUE(pLine->m_activities[1].bWithCall);
    EXPECT_EQ(pLine->m_activities[1].dwResult, 1u);
    // The final FALSE comes from the direct call above. The two TRUE values were sent by the
    // application itself earlier in the test.
    EXPECT_EQ(pLine->m_owner, (std::vector<BOOL>{TRUE, TRUE, FALSE}));

    // With only the product line logged, its logged line follows the product line.
    ASSERT_TRUE(kxhelpSetConfigInt("", "CallLogAllLines", 0));
    EXPECT_TRUE(m_pApp->OpenKexoraLine());
    // The logged line is fetched again, since reopening may have replaced the object that pLine
    // points to.
    ASSERT_NE(loggedLine(), nullptr);
    EXPECT_EQ(loggedLine()->GetLineName(), kDefaultLineName);
}

TEST_F(TelephonyTest, AnotherConfiguredLineReplacesTheProductLineAndTakesItsLoggedLine)
{
    ASSERT_TRUE(m_pApp->StartTelephony());
    // Switched off before the product line changes, so that there is a single logged line, which
    // has to move along with it.
    ASSERT_TRUE(kxhelpSetConfigInt("", "CallLogAllLines", 0));
    // The media framework is restarted with two lines; the idle time takes them in.
    ASSERT_TRUE(m_pApp->GetMediaApp()->Initialize({}, {kDefaultLineName, "Kexora Line 2"}));
    ASSERT_TRUE(m_pApp->ReinitTapiIfNeeded());
    ASSERT_EQ(m_pApp->GetTapiApp()->GetNumLines(), 2u);
    ASSERT_EQ(m_pApp->GetKexoraLine()->GetLineName(), kDefaultLineName);
    // Fetched before the switch, so that the same device can be asked afterwards whether it was
    // closed.
    auto first = m_pApp->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(first.value()->isOpen());

    ASSERT_TRUE(kxhelpSetConfigString("", "TapiLineName", "Kexora Line 2"));
    EXPECT_TRUE(m_pApp->OpenKexoraLine());
    QRVLine* pLine = m_pApp->GetKexoraLine();
    EXPECT_EQ(pLine->GetLineName(), "Kexora Line 2");
    EXPECT_TRUE(pLine->IsOpen());
    ASSERT_NE(loggedLine(), nullptr);
    EXPECT_EQ(loggedLine()->GetLineName(), "Kexora Line 2");
    EXPECT_EQ(loggedLine()->m_dwOpenedIndex, 1u);
    // The first line was closed: nothing listens there for calls any more.
    EXPECT_FALSE(first.value()->isOpen());
}

TEST_F(TelephonyTest, WithSeveralLoggedLinesActivitiesGoToTheOneAtTheProductLinesIndex)
{
    ASSERT_TRUE(m_pApp->StartTelephony());
    // The telephony interface sees three lines, the product line's at index 1.
    QTemporaryDir other;
    CLineProvider provider(other.path(), {"Kexora Line 0", kDefaultLineName, "Kexora Line 2"});
    // The interface now lists the lines of another provider, while the product line remains the
    // one opened by StartTelephony. Its position among the three has to be found anew, which is
    // why the logged lines are opened again next.
    m_pApp->GetTapiApp()->Initialize(&provider);
    ASSERT_TRUE(m_pApp->OpenLoggedLines());
    ASSERT_EQ(m_pApp->GetNumLoggedLines(), 3);
    CRecordingLogLine* pLine = loggedLine();
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_dwOpenedIndex, 1u);
    m_pApp->StartCallLogActivity(4);
    EXPECT_EQ(pLine->m_activities.size(), 1u);
    // The provider and its directory are local objects, so the logged lines are closed and the
    // interface is shut down while both still exist.
    m_pApp->CloseLoggedLines();
    m_pApp->GetTapiApp()->Shutdown();
}

TEST_F(TelephonyTest, ModemQuestionsReadTheProductLinesCapabilities)
{
    ASSERT_TRUE(m_pApp->StartTelephony());
    EXPECT_TRUE(m_pApp->CanRecordConversation(FALSE));
    // TRUE also requires that the call has been picked up, by handset or hands-free. Without a
    // pickup query the state counts as idle.
    EXPECT_FALSE(m_pApp->CanRecordConversation(TRUE)); // idle
    CKexApp::PickupState state = CKexApp::PickupState::Handset;
    // The query captures state by reference, so the assignment below changes the answer without
    // setting the query again.
    m_pApp->SetPickupStateQuery([&] { return state; });
    EXPECT_TRUE(m_pApp->CanRecordConversation(TRUE));
    state = CKexApp::PickupState::HandsFree;
    EXPECT_TRUE(m_pApp->CanRecordConversation(TRUE));
    EXPECT_FALSE(m_pApp->IsPagerSupported()); // the module has no pager page
    pushStrings(true);
    EXPECT_TRUE(m_pApp->IsPagerSupported());
    EXPECT_TRUE(m_pApp->IsPersistentDialAllowed());
    EXPECT_TRUE(m_pApp->TestModemCap200000()); // the virtual line lacks that capability
    EXPECT_FALSE(m_pApp->TestModemCap400000());
    EXPECT_FALSE(m_pApp->IsVoiceDeliveryEnabled());

    // The placeholder line has no modem: nothing can be recorded.
    ASSERT_TRUE(kxhelpSetConfigString("", "TapiLineName", "Modem"));
    CScriptedMessageBoxes boxes;
    EXPECT_FALSE(m_pApp->OpenKexoraLine());
    EXPECT_FALSE(m_pApp->CanRecordConversation(FALSE));
    // The pager page is still in the pushed module, so this false comes from the placeholder line
    // and not from a missing page.
    EXPECT_FALSE(m_pApp->IsPagerSupported());
}

TEST_F(TelephonyTest, CallerIdAndLocationCodesComeFromTheSettings)
{
    // The value does not exist yet, and a missing DisableCallerID leaves caller ID on.
    EXPECT_TRUE(m_pApp->IsCallerIdEnabled());
    // The setting is a binary value of four bytes, here 1 in little-endian order, which turns
    // caller ID off. Four zero bytes have the same effect as no value.
    const BYTE one[4] = {1, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\Features", "DisableCallerID", one));
    EXPECT_FALSE(m_pApp->IsCallerIdEnabled());
    const BYTE zero[4] = {0, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\Features", "DisableCallerID", zero));
    EXPECT_TRUE(m_pApp->IsCallerIdEnabled());

    std::string strCity = "kept", strCountry = "kept";
    // No location is set yet, so both calls fail and leave the caller's strings as they were.
    EXPECT_FALSE(m_pApp->GetCurrentCityCode(strCity));
    EXPECT_FALSE(m_pApp->GetCurrentCountryCode(strCountry));
    EXPECT_EQ(strCity, "kept");
    setLocation(44, "020", "", "");
    EXPECT_TRUE(m_pApp->GetCurrentCityCode(strCity));
    EXPECT_TRUE(m_pApp->GetCurrentCountryCode(strCountry));
    // The area code comes back as saved, with its leading zero, so it has to be handled as text.
    // The country code was set as the number 44 and is returned as digits.
    EXPECT_EQ(strCity, "020");
    EXPECT_EQ(strCountry, "44");
}

TEST_F(TelephonyTest, LinesLostUnderTheInterfaceAreReopenedInIdleTimeOnceTheLineIsFree)
{
    ASSERT_TRUE(m_pApp->StartTelephony());
    EXPECT_FALSE(m_pApp->ReinitTapiIfNeeded());
    // Someone restarts the media framework: the product line's device is gone.
    m_pApp->GetMediaApp()->Shutdown();
    ASSERT_TRUE(m_pApp->GetTapiApp()->DoesLineRequireReinit());
    EXPECT_FALSE(m_pApp->GetKexoraLine()->IsOpen());
    // The window core's idle result: one more call after the first, then content.
    EXPECT_TRUE(m_pApp->OnIdle(0));
    EXPECT_FALSE(m_pApp->OnIdle(1));
    EXPECT_FALSE(m_pApp->GetTapiApp()->DoesLineRequireReinit());
    ASSERT_NE(m_pApp->GetKexoraLine(), nullptr);
    EXPECT_TRUE(m_pApp->GetKexoraLine()->IsOpen());
    EXPECT_EQ(m_pApp->GetKexoraLine()->GetLineName(), kDefaultLineName);
    // Both lines are fetched again after the re-initialisation, and the logged line has to be open
    // again as well as the product line.
    ASSERT_NE(loggedLine(), nullptr);
    EXPECT_TRUE(loggedLine()->IsOpen());
}

TEST_F(TelephonyTest, ADeviceChangeDuringARingingCallWaitsForTheCallsEndAndTheNextIdleTime)
{
    // The line's events go to a window, as they go to the call handler's in the program.
    CWnd handler;
    ASSERT_TRUE(handler.CreateHidden().ok());
    // Set before the start, so that the product line already has its window when it is opened.
    m_pApp->SetLineNotifyWnd(handler.GetSafeHwnd());
    ASSERT_TRUE(m_pApp->StartTelephony());
    QRVLine* pLine = m_pApp->GetKexoraLine();
    auto pFar = ring();
    ASSERT_EQ(kx::WaitUntil([&] { return pLine->GetNumCalls() == 1; }, 5s),
              kx::WaitResult::Satisfied);
    ASSERT_TRUE(pLine->IsOnHook()); // offered, not connected
    bool bFarHeardHangup = false;
    QObject::connect(pFar.get(), &CLineFarEnd::hungUp,
                     [&](LineDisconnectMode) { bFarHeardHangup = true; });

    // A device of the telephony interface goes away while the product line rings.
    {
        QTemporaryDir other;
        CLineProvider provider(other.path(), {"Kexora Line 2"});
        // The provider dies at the end of this block while the interface still lists its line,
        // which is the loss the test needs. The product line belongs to the media framework's
        // provider, so its call goes on.
        m_pApp->GetTapiApp()->Initialize(&provider);
    }
    ASSERT_TRUE(m_pApp->GetTapiApp()->DoesLineRequireReinit());
    // The idle call has to leave the pending request in place: it is still reported afterwards,
    // and the ringing call and the open line are untouched.
    EXPECT_TRUE(m_pApp->OnIdle(0));
    EXPECT_TRUE(m_pApp->GetTapiApp()->DoesLineRequireReinit());
    EXPECT_EQ(pLine->GetNumCalls(), 1u);
    EXPECT_TRUE(pLine->IsOpen());

    // The caller gives up; the message loop's next idle time re-initialises.
    pFar->sendHangup(LineDisconnectMode::Normal);
    ASSERT_EQ(kx::WaitUntil([&] { return !m_pApp->GetTapiApp()->DoesLineRequireReinit(); }, 5s),
              kx::WaitResult::Satisfied);
    EXPECT_FALSE(bFarHeardHangup); // the call was never closed under the caller
    // pLine is not used from here on, because the re-initialisation may have replaced the product
    // line.
    ASSERT_NE(m_pApp->GetKexoraLine(), nullptr);
    EXPECT_TRUE(m_pApp->GetKexoraLine()->IsOpen());
    EXPECT_EQ(m_pApp->GetTapiApp()->GetNumLines(), 1u);
}

} // namespace
