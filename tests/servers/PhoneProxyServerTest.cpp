// The phone-proxy product's server: its binding over the device library's variants, its phone
// keys and ring limit, the answering machine with its reports, the message description, the
// speed-dial list, receiving a fax, and its answers to malformed requests.
#include "OemServerFixture.h"
#include "app/main/AppInterfaces.h"
#include "app/main/CKexCallServers.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinApi.h"
#include "servers/CPhoneProxyDialogServer.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMsgComponent.h"
#include "windows/CIntlSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kx::test;
using Lines = std::vector<std::string>;
namespace L = AddrRecordLayout;

namespace {

using Proxy = CPhoneProxyDialogServer;

// The tests send the proxy's requests to its window and read the outcome in two places:
// m_host->log for what the panel was told to do, and the test device's calls for what was reported
// back. MakeProxy empties both, so the exact comparisons in the tests see just what the test
// itself caused.
class PhoneProxyTest : public OemServerFixture
{
protected:
    void SetUp() override
    {
        OemServerFixture::SetUp();
        Proxy::RegisterMessages();
    }
    // The proxy's server with its library bound (the complete device unless one is installed).
    void MakeProxy(bool bInstall = true)
    {
        if (!m_device && bInstall)
            InstallDevice();
        auto proxy = std::make_unique<Proxy>(OemServerAppOf(*m_app), *m_host);
        ASSERT_TRUE(proxy->Create(Proxy::kWindowName));
        // The host is given the server's window before the library is loaded.
        m_host->server = proxy->GetSafeHwnd();
        // Taken before ownership passes to m_server. Both point to the same object, so m_proxy
        // must not be used once m_server is reset.
        m_proxy = proxy.get();
        m_server = std::move(proxy);
        m_server->LoadInfraredLibrary(0);
        m_host->log.clear();
        if (m_device)
            m_device->ClearCalls();
    }
    Lines Status() const { return m_device->Calls("FLSPhoneStatus"); }
    // Ends the fake playbacks one by one and lets the messages run in between, as the server may
    // start the next one in answer to the end of the last. The guard stops a run that never ends
    // after 20.
    void EndEveryPlayback()
    {
        for (int guard = 0; guard < 20 && m_host->playing; ++guard) {
            m_host->EndPlayback();
            Settle();
        }
    }
    bool Logged(const std::string& line) const
    {
        return std::find(m_host->log.begin(), m_host->log.end(), line) != m_host->log.end();
    }

    Proxy* m_proxy = nullptr;
};

} // namespace

TEST_F(PhoneProxyTest, BindsOnlyAWholeLibraryAndDrivesThePanelEitherWay)
{
    const struct
    {
        const char* name;
        std::optional<OemDeviceVariant> variant;
        bool bound;
    } cases[] = {
        {"complete", OemDeviceVariant::Complete, true},
        {"an export missing", OemDeviceVariant::NoProxyExport, false},
        {"not installed", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = QString::fromStdString(m_app->GetErrorLogPath());
        // The log is removed for each case, so that UnavailableLogRecords counts from zero.
        QFile::remove(log);
        m_device.reset();
        if (c.variant)
            InstallDevice(*c.variant);
        MakeProxy(false);
        EXPECT_EQ(m_proxy->IsProxyBound(), c.bound ? TRUE : FALSE);
        // The proxy's keys work the panel whatever the binding.
        EXPECT_EQ(Send(Proxy::PhoneControlMsg(), 0, 5), 0);
        EXPECT_EQ(m_host->log, Lines{"Dial 5"});
        // An unbound proxy drops this report, which is why the expected status list below is empty
        // when an export is missing.
        m_proxy->NotifyToPM(4);
        // An unbound library is tried again by the submode request, and logged once.
        EXPECT_EQ(Send(Proxy::SetSubmodeMsg(), 1), c.bound ? 1 : 0);
        EXPECT_EQ(UnavailableLogRecords(), c.bound ? 0 : 1);
        if (m_device) {
            EXPECT_EQ(Status(), c.bound ? Lines{"FLSPhoneStatus(1,2,0)"} : Lines{});
        }
        m_server->UnloadInfraredLibrary();
        if (m_device) {
            // An application that was never registered with the device is not unregistered either.
            EXPECT_EQ(m_device->Calls("FLSPhoneUnregisterApp").size(), c.bound ? 1u : 0u);
        }
        // The server is released before the next case replaces the device.
        m_server.reset();
    }
}

TEST_F(PhoneProxyTest, RegistersWithTheStartSubmodeAndReportsOnlyTheProgramsChanges)
{
    m_app->SetStartMode(-11); // the panel opened in the voice-mail layout
    InstallDevice();
    // Built by hand because MakeProxy clears the device's calls, and the registration made while
    // loading is what is checked here.
    auto proxy = std::make_unique<Proxy>(OemServerAppOf(*m_app), *m_host);
    ASSERT_TRUE(proxy->Create(Proxy::kWindowName));
    proxy->LoadInfraredLibrary(0);
    const Lines registered = m_device->Calls("FLSPhoneRegisterApp");
    ASSERT_EQ(registered.size(), 1u);
    // The start submode, 1 for voice mail, is looked for between commas among the registration's
    // arguments.
    EXPECT_NE(registered[0].find(",1,"), std::string::npos) << registered[0];
    // Registering does not count as a change: the submode stays at -1, which differs from both 0
    // and 1, so the first change is always seen as one.
    EXPECT_EQ(proxy->GetSubmode(), -1);
    m_server = std::move(proxy);

    // The first change of the program always reports; the proxy's own is not echoed.
    m_server->SetCurrentSubmode(1, FALSE);
    EXPECT_EQ(Send(Proxy::SetSubmodeMsg(), 5), 0); // any other submode is the phone's
    EXPECT_TRUE(Logged("Layout 6000"));
    // The request above has already set submode 0, so this equal value is not reported. The next
    // call passes TRUE, which reports in spite of that. Of the three calls made here, two reach
    // the device: 1 and then 0.
    m_server->SetCurrentSubmode(0, FALSE); // the panel's layout switch that followed
    m_server->SetCurrentSubmode(0, TRUE);  // activation reports again
    EXPECT_EQ(m_device->Calls("FLSPhoneNotifyClientMode"),
              (Lines{"FLSPhoneNotifyClientMode(1)", "FLSPhoneNotifyClientMode(0)"}));
    // The answering-machine submode needs the advanced skin.
    m_host->advanced = FALSE;
    // The refusal is answered with 0 and the submode stays at 0.
    EXPECT_EQ(Send(Proxy::SetSubmodeMsg(), 1), 0);
    EXPECT_EQ(m_server->GetSubmode(), 0);
}

TEST_F(PhoneProxyTest, AnswerAndScreenKeysAnswerAtTheNextRingUntilTheCallEnds)
{
    MakeProxy();
    // The call handler asks through the program's servers, which know the proxy's server.
    CKexCallServers servers;
    // With no server set, the limit is already 300, the same as with a proxy whose answer key has
    // not been pressed.
    EXPECT_EQ(servers.GetProxyAnswerRings(), 300);
    servers.SetOemServer(m_proxy);
    EXPECT_TRUE(servers.IsPhoneProxy());
    EXPECT_EQ(servers.GetProxyAnswerRings(), 300);
    // Code 11 is the answer key. It brings the limit to 0 rings, which the call handler reads
    // through the servers object.
    Send(Proxy::PhoneControlMsg(), 11);
    EXPECT_EQ(servers.GetProxyAnswerRings(), 0);
    // The call handler's hang-up sets the idle status and shows it: the limit is back.
    m_proxy->SetIRStatus(CInfraredDialogServer::IR_STATUS_IDLE);
    m_proxy->DisplayIRInformation();
    EXPECT_EQ(m_proxy->GetAnswerRingLimit(), 300);
    Send(Proxy::PhoneControlMsg(), 12);
    // The log is compared whole, so this also shows that the answer key before it asked nothing of
    // the host.
    EXPECT_EQ(m_host->log, Lines{"Screen on"});
    EXPECT_EQ(m_proxy->GetAnswerRingLimit(), 0);
}

TEST_F(PhoneProxyTest, RingingIsReportedOncePerCallAndTheCallTexts)
{
    MakeProxy();
    // Event 4 is ringing. The second one belongs to the same call and is dropped; event 1 further
    // down ends that, so the event 4 after it reports again. That gives three statuses from four
    // notices.
    m_proxy->NotifyToPM(4);
    m_proxy->NotifyToPM(4);
    // The text RINGING is not passed on as a caller: of the two displays below, the second alone
    // sends a call string.
    m_proxy->SetCallerText("RINGING"); // the caller is not known yet
    m_proxy->SetIRStatus(CInfraredDialogServer::IR_STATUS_CID);
    m_proxy->DisplayIRInformation();
    m_proxy->SetCallerText("Ann Lee");
    m_proxy->DisplayIRInformation();
    m_proxy->NotifyToPM(1);
    m_proxy->NotifyToPM(4);
    EXPECT_EQ(Status(),
              (Lines{"FLSPhoneStatus(1,2,0)", "FLSPhoneStatus(1,0,1)", "FLSPhoneStatus(1,2,0)"}));
    EXPECT_EQ(m_device->Calls("FLSPhoneCallString"), Lines{"FLSPhoneCallString(Ann Lee,1028)"});

    // The volume keys step by 4 and report a quarter of the panel's level.
    m_device->ClearCalls();
    // One step up gives 98 + 4 = 102, and the report carries 102 / 4 = 25, rounded down.
    m_host->volume = 98;
    Send(Proxy::PhoneControlMsg(), 9);
    EXPECT_EQ(m_host->log, Lines{"Volume 102"});
    EXPECT_EQ(Status(), Lines{"FLSPhoneStatus(1,3,25)"});
}

TEST_F(PhoneProxyTest, GoToSelectsInTheSystemMailboxAndDescribesTheMessage)
{
    const auto received = QDateTime(QDate(2026, 3, 24), QTime(9, 5)).toSecsSinceEpoch();
    // Both messages have the same time, so the order of the rows is left open. The expected text
    // is the same for either, and the kind is worked out below from whichever message is in row 1.
    AddMessage(*m_pSystem, Part::Sound, true, CFolder::kInbox, received);
    AddMessage(*m_pSystem, Part::Fax, true, CFolder::kInbox, received);
    // A value of 0 asks for the 12-hour clock, which gives 09:05A. The month-first date pattern in
    // the installed settings gives 03/24.
    ASSERT_TRUE(
        kxhelpSetRegistryString(HKEY_CURRENT_USER, "Control Panel\\International", "iTime", "0"));
    CIntlSettings::Install(
        CIntlSettings::Values{{"sShortDate", "M/d/yyyy"}, {"sDate", "/"}, {"sTime", ":"}});
    MakeProxy();
    Show(1);
    // The device counts messages from 1 and the panel counts rows from 0, so message 2 is logged
    // as Select 1.
    EXPECT_EQ(Send(Proxy::TamControlMsg(), 1, 2), 0);
    // Taken away at once, before a failing assertion can leave the test with the settings still
    // installed.
    CIntlSettings::Install(std::nullopt);
    EXPECT_TRUE(Logged("Show 0"));
    EXPECT_TRUE(Logged("Select 1"));
    const CMessage* second = m_host->GetRowMessage(1);
    ASSERT_NE(second, nullptr);
    const int kind = m_host->Rows()[1]->GetFirstComponent()->GetType() == 0x80010000 ? 1 : 0;
    EXPECT_EQ(
        m_device->Calls("FLSPhoneMessageDescription"),
        Lines{"FLSPhoneMessageDescription(2," + std::to_string(kind) + ",Caller 09:05A 03/24)"});
    // Going to a message selects and describes it but does not play it.
    EXPECT_TRUE(Played().empty());

    // Out of range: nothing is described.
    for (LPARAM n : {0, 3}) {
        m_device->ClearCalls();
        Send(Proxy::TamControlMsg(), 1, n);
        EXPECT_TRUE(m_device->Calls("FLSPhoneMessageDescription").empty()) << n;
    }
}

TEST_F(PhoneProxyTest, ALockedSystemMailboxIsNeitherShownNorEmptied)
{
    AddMessage(*m_pSystem, Part::Sound, true);
    AddMessage(*m_pSystem, Part::Sound, true);
    Lock(*m_pSystem);
    MakeProxy();
    // Another mailbox is shown first, so that a switch to mailbox 0 would appear in the log.
    Show(1);
    Send(Proxy::TamControlMsg(), 1, 1); // go to
    Send(Proxy::TamControlMsg(), 0, 2); // play all
    Send(Proxy::TamControlMsg(), 6);    // show the fax
    Settle();
    EXPECT_FALSE(Logged("Show 0"));
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(m_device->Calls("FLSPhoneMessageDescription").empty());

    // Shown by the user with its password: delete and delete-all still refuse it.
    Show(0);
    m_host->SelectRow(0);
    Send(Proxy::TamControlMsg(), 4);
    Send(Proxy::TamDeleteAllMsg());
    EXPECT_EQ(m_pSystem->GetFolder(CFolder::kInbox)->GetChildList().size(), 2u);
    EXPECT_TRUE(Status().empty() || Status().back().find("(0,5,") == std::string::npos);
}

TEST_F(PhoneProxyTest, ARunReportsItsEndOnceAndDeletesReportTheRow)
{
    // With the prompt installed, each message is followed by it, which makes four playbacks for
    // two messages.
    InstallBetweenPrompt();
    AddMessage(*m_pSystem, Part::Sound, true);
    AddMessage(*m_pSystem, Part::Sound, true);
    MakeProxy();
    Show(0);
    Send(Proxy::TamControlMsg(), 0, 2);
    EndEveryPlayback();
    const Lines played = Played();
    ASSERT_EQ(played.size(), 4u); // message, prompt, message, prompt
    EXPECT_EQ(played.back(), kxhelpGetPromptFilename(375));
    // Kept in a local because Status() returns a new vector at each call, and the begin and end of
    // a search must come from the same one.
    const Lines status = Status();
    // The end of the run is reported once, after the last prompt, and not between messages.
    EXPECT_EQ(std::count(status.begin(), status.end(), "FLSPhoneStatus(0,7,0)"), 1);
    EXPECT_EQ(status.back(), "FLSPhoneStatus(0,7,0)");

    // Deleting during a run reports the 1-based row; delete-all reports 0.
    AddMessage(*m_pSystem, Part::Sound, true);
    m_device->ClearCalls();
    m_host->SelectRow(1);
    Send(Proxy::TamControlMsg(), 4);
    EXPECT_NE(std::find(Status().begin(), Status().end(), "FLSPhoneStatus(0,5,2)"), Status().end());
    m_device->ClearCalls();
    EXPECT_EQ(Send(Proxy::TamControlMsg(), 5), 0);
    const Lines afterAll = Status();
    EXPECT_NE(std::find(afterAll.begin(), afterAll.end(), "FLSPhoneStatus(0,5,0)"), afterAll.end());
    EXPECT_EQ(m_pSystem->GetFolder(CFolder::kInbox)->GetChildList().size(), 0u);
}

TEST_F(PhoneProxyTest, SpeedDialListAndDialByNameThroughTheirRequests)
{
    CAddressBook& book = CAddressBook::Process();
    for (const auto& [name, speedDial] :
         {std::pair{"Ann", false}, std::pair{"Bob", true}, std::pair{"Cy", false}}) {
        ADDR_RECORD record;
        // The id kNewPerson asks the book for a new entry. After the add, the entry's own id is
        // read back from the same record for SetSpeedDial.
        record.SetDword(L::kEntryId, L::kNewPerson);
        SetRecordText(record, L::kNamePart1, L::kNameWidth, name);
        ASSERT_TRUE(book.AddToPhoneBook({}, record).ok());
        if (speedDial) {
            ASSERT_TRUE(book.SetSpeedDial(record.GetDword(L::kEntryId), TRUE).ok());
        }
    }
    MakeProxy();
    const QString path = m_dir.Path("speed.txt");
    // The path travels as a global atom in wParam. The server writes the list to that file and
    // answers 0.
    EXPECT_EQ(Send(Proxy::GetListOfNamesMsg(), GlobalAddAtom(path.toStdString())), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Ann and Cy have no speed dial and are left out. The 1 is not Bob's entry id, which is 2, as
    // the lookup of his name below shows.
    EXPECT_EQ(file.readAll(), QByteArray("1,Bob\r\n"));
    // A path that is not absolute is refused with 1.
    EXPECT_EQ(Send(Proxy::GetListOfNamesMsg(), GlobalAddAtom("relative.txt")), 1);

    // Bob has no number: found, but nothing to dial.
    EXPECT_EQ(Send(Proxy::DialNameOnListMsg(), GlobalAddAtom(book.GetDisplayName(2))), 2);
    // An unknown name and a missing atom are both answered with 1, apart from the 2 for a person
    // without a number.
    EXPECT_EQ(Send(Proxy::DialNameOnListMsg(), GlobalAddAtom("Nobody")), 1);
    EXPECT_EQ(Send(Proxy::DialNameOnListMsg(), 0), 1);
    EXPECT_TRUE(m_host->log.empty());
}

TEST_F(PhoneProxyTest, ReceivingAFaxOpensTheSystemMailboxFirst)
{
    MakeProxy();
    Show(1);
    // Code 13 receives a fax. The number logged after ReceiveFax is the mailbox that the fax goes
    // to.
    Send(Proxy::PhoneControlMsg(), 13);
    EXPECT_TRUE(Logged("Show 0"));
    EXPECT_EQ(m_host->log.back(), "ReceiveFax 0");
    EXPECT_EQ(Status().back(), "FLSPhoneStatus(0,6,2)");

    // Mailbox 0 cannot be shown (it asks for its password): the fax goes where the panel is.
    Lock(*m_pSystem);
    Show(1);
    Send(Proxy::PhoneControlMsg(), 13);
    EXPECT_FALSE(Logged("Show 0"));
    EXPECT_EQ(m_host->log.back(), "ReceiveFax 1");
}

TEST_F(PhoneProxyTest, MalformedRequestsAnswerAndChangeNothing)
{
    AddMessage(*m_pSystem, Part::Sound, true);
    MakeProxy();
    Show(0);
    // The requests for the list and for dialling a name answer 1 when refused, the others 0. The
    // infrared server's own phone message is in the table because the proxy must not act on it
    // either.
    const struct
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
    } cases[] = {
        {"digit 12", Proxy::PhoneControlMsg(), 0, 12, 0},
        {"phone code 8", Proxy::PhoneControlMsg(), 8, 0, 0},
        {"phone code 14", Proxy::PhoneControlMsg(), 14, 0, 0},
        {"phone code 99", Proxy::PhoneControlMsg(), 99, 0, 0},
        {"pick up during a call", Proxy::PhoneControlMsg(), 5, 0, 0},
        {"answering code 2", Proxy::TamControlMsg(), 2, 0, 0},
        {"answering code 7", Proxy::TamControlMsg(), 7, 0, 0},
        {"play argument 3", Proxy::TamControlMsg(), 0, 3, 0},
        {"an infrared request", CInfraredDialogServer::PhoneMsg(), 5, 0, 0},
        {"an empty name", Proxy::DialNameOnListMsg(), GlobalAddAtom(""), 0, 1},
        {"no atom for the list", Proxy::GetListOfNamesMsg(), 0, 0, 1},
    };
    // With a call shown, picking up has nothing to do, which makes code 5 belong in this table.
    m_host->callShown = TRUE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_host->log.clear();
        m_device->ClearCalls();
        EXPECT_EQ(Send(c.message, c.wParam, c.lParam), c.answer);
        Settle();
        // The streamed text is evaluated when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(m_host->log.empty()) << m_host->log.front();
        EXPECT_TRUE(m_device->Calls().empty()) << m_device->Calls().front();
    }
    // On the basic skin the answering machine does nothing.
    m_host->advanced = FALSE;
    m_host->log.clear();
    EXPECT_EQ(Send(Proxy::TamControlMsg(), 0, 2), 0);
    EXPECT_EQ(Send(Proxy::TamDeleteAllMsg()), 0);
    EXPECT_TRUE(m_host->log.empty());
    // The message is still there after delete-all, which shows that the basic skin refused it and
    // did not merely leave it out of the log.
    EXPECT_EQ(m_pSystem->GetFolder(CFolder::kInbox)->GetChildList().size(), 1u);
}
