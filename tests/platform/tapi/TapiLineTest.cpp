/*
 * Drives the telephony interface against virtual lines that a CLineProvider serves in the test
 * process. Incoming calls start at a CLineFarEnd, which connects to a line's socket, rings and
 * sends a caller ID; the resulting changes reach an opened CRecordingLine, whose event list the
 * tests compare. Make-call requests take another path: a window message reaches the registered
 * recipient, whose callback then fetches the request from the application object. Signals from the
 * far end arrive with a delay, so the tests wait for a condition before they assert on it.
 */
#include "TapiFixture.h"
#include "platform/line/CLineFarEnd.h"
#include "platform/line/CLineProvider.h"
#include "platform/tapi/CTapiApp.h"
#include "platform/tapi/CTapiCall.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/tapi/CTapiPhone.h"
#include "platform/win/Wait.h"
#include "platform/win/WinApi.h"

#include <QDir>
#include <QProcess>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A monitor that writes down every call state and call-information change it sees.
class CRecordingLine : public CTapiLine
{
public:
    struct Event
    {
        DWORD dwState; // 0 for a call-information change
        DWORD dwDetail;
        DWORD dwOrigin;
        // A copy taken at the time of the event, so a test can still read it after the call has
        // changed or ended.
        LINECALLINFO info;
    };
    std::vector<Event> m_events;

    // Information changes appear as 0 in the list, which lets a test check their place among the
    // state changes.
    std::vector<DWORD> States() const
    {
        std::vector<DWORD> states;
        for (const Event& e : m_events)
            states.push_back(e.dwState);
        return states;
    }

protected:
    void OnLineCallState(CTapiCall* pCall, DWORD dwState, DWORD dwDetail) override
    {
        // Recorded before the base class handles the change, so the entry shows the call as it was
        // when the change was reported.
        m_events.push_back(
            {dwState, dwDetail, pCall->GetCallInfo().dwOrigin, pCall->GetCallInfo()});
        CTapiLine::OnLineCallState(pCall, dwState, dwDetail);
    }
    void OnLineCallInfo(CTapiCall* pCall) override
    {
        m_events.push_back({0, 0, pCall->GetCallInfo().dwOrigin, pCall->GetCallInfo()});
    }
};

class TapiLineTest : public TapiTest
{
protected:
    void SetUp() override
    {
        // Has to run first, since the provider below works in a directory under m_dir.
        TapiTest::SetUp();
        m_pProvider = std::make_unique<CLineProvider>(
            m_dir.Path(QStringLiteral("run")),
            QStringList{QStringLiteral("Kexora Line 1"), QStringLiteral("Fax Line")});
        for (const QString& name : m_pProvider->lineNames())
            ASSERT_TRUE(m_pProvider->virtualLine(name).value()->open().ok());
        // The application gets a plain pointer; the provider stays owned by the fixture, and a
        // test can destroy it early.
        m_app.Initialize(m_pProvider.get());
    }

    // A far end that rings line 1 with a caller ID.
    std::unique_ptr<CLineFarEnd> ring(const QString& number, const QString& name)
    {
        // The caller keeps the returned object for as long as the call is needed, and uses it to
        // hang up.
        auto pFar = std::make_unique<CLineFarEnd>();
        EXPECT_TRUE(
            pFar->open(m_pProvider->virtualLine("Kexora Line 1").value()->socketPath()).ok());
        bool bReady = false;
        QObject::connect(pFar.get(), &CLineFarEnd::ready, [&] { bReady = true; });
        // Nothing is sent until the far end reports that it is ready.
        EXPECT_EQ(kx::WaitUntil([&] { return bReady; }, 5s), kx::WaitResult::Satisfied);
        // Ring comes before caller ID, so a monitor first records the offered call and then an
        // information change.
        pFar->sendRing(1, LINEMEDIAMODE_G3FAX);
        pFar->sendCallerId(number, name);
        return pFar;
    }

    std::unique_ptr<CLineProvider> m_pProvider;
    CTapiApp m_app;
};

TEST_F(TapiLineTest, LinesAreFoundByIndexOrNameWithTheirCapabilitiesAndPhones)
{
    EXPECT_EQ(m_app.GetNumLines(), 2u);
    CTapiLine line;
    // Names are matched without regard to case.
    ASSERT_TRUE(line.FindLineName("fax line"));
    EXPECT_EQ(line.GetLineName(), "Fax Line");
    EXPECT_EQ(line.GetLineIndex(), 1u);
    LINEDEVCAPS caps;
    ASSERT_EQ(line.GetDevCaps(caps), LINEERR_OK);
    EXPECT_EQ(caps.dwBearerModes, LINEBEARERMODE_VOICE | LINEBEARERMODE_PASSTHROUGH);
    // Asks for all the bits of the mask but allows further ones.
    EXPECT_EQ(caps.dwMediaModes & 0x2Eu, 0x2Eu);
    ASSERT_TRUE(line.FindLineIndex(0));
    EXPECT_EQ(line.GetLineName(), "Kexora Line 1");
    EXPECT_FALSE(line.FindLineIndex(2));
    EXPECT_FALSE(line.FindLineName("Modem"));
    // A failed lookup leaves the object without a line: the one found at index 0 is not kept from
    // before.
    EXPECT_EQ(line.GetDevCaps(caps), LINEERR_NODEVICE);
    LINETRANSLATEOUTPUT out;
    EXPECT_EQ(line.TranslateAddress("+1 (425) 5551212", nullptr, 0, out), LINEERR_BADDEVICEID);

    CTapiPhone phone;
    PHONECAPS phoneCaps;
    ASSERT_TRUE(phone.FindPhoneName("Kexora Line 1"));
    ASSERT_EQ(phone.GetPhoneCaps(phoneCaps), LINEERR_OK);
    EXPECT_TRUE(phoneCaps.dwHookSwitchDevs & PHONEHOOKSWITCHDEV_SPEAKER);
    EXPECT_FALSE(phone.FindPhoneName("Modem"));
    EXPECT_NE(phone.GetPhoneCaps(phoneCaps), LINEERR_OK);
}

TEST_F(TapiLineTest, AMonitorSeesAnIncomingCallWithItsCallerIdUntilTheFarEndHangsUp)
{
    CRecordingLine monitor;
    ASSERT_TRUE(monitor.FindLineIndex(0));
    ASSERT_EQ(monitor.lineOpen(LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_ALL), LINEERR_OK);
    auto pFar = ring("+1 (425) 5551212", "Ada Lovelace");
    // The first event is the offered call and the second its caller ID; waiting for both means the
    // call information is complete.
    ASSERT_EQ(kx::WaitUntil([&] { return monitor.m_events.size() >= 2; }, 5s),
              kx::WaitResult::Satisfied);
    ASSERT_EQ(monitor.GetNumCalls(0), 1u);
    // The position works as a cursor. GetNextCall returns the call and moves the position on, and
    // 0 means that no call follows.
    POSITION pos = monitor.GetHeadCallPosition(0);
    CTapiCall* pCall = monitor.GetNextCall(pos, 0);
    ASSERT_NE(pCall, nullptr);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(pCall->GetMediaMode(), LINEMEDIAMODE_G3FAX);
    EXPECT_EQ(pCall->GetCallInfo().dwCallerIDFlags, LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME);
    EXPECT_EQ(pCall->GetCallInfo().strCallerID, "+1 (425) 5551212");
    EXPECT_EQ(pCall->GetCallInfo().strCallerIDName, "Ada Lovelace");

    // The line itself answers, not the monitor, which only gets to see the connected state.
    ASSERT_TRUE(m_pProvider->virtualLine("Kexora Line 1").value()->answer().ok());
    pFar->sendHangup(LineDisconnectMode::Busy);
    ASSERT_EQ(kx::WaitUntil([&] { return monitor.GetNumCalls(0) == 0; }, 5s),
              kx::WaitResult::Satisfied);
    // The 0 in second place is the caller ID arriving between the offer and the answer.
    EXPECT_EQ(monitor.States(),
              (std::vector<DWORD>{LINECALLSTATE_OFFERING, 0, LINECALLSTATE_CONNECTED,
                                  LINECALLSTATE_DISCONNECTED, LINECALLSTATE_IDLE}));
    // Entry 3 is the disconnected state, whose detail carries the far end's reason.
    EXPECT_EQ(monitor.m_events[3].dwDetail, LINEDISCONNECTMODE_BUSY);
    EXPECT_EQ(monitor.m_events[0].dwOrigin, LINECALLORIGIN_INBOUND);
}

TEST_F(TapiLineTest, AMonitorSeesTheSystemHangUpAtOnce)
{
    CRecordingLine monitor;
    ASSERT_TRUE(monitor.FindLineIndex(0));
    ASSERT_EQ(monitor.lineOpen(LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_ALL), LINEERR_OK);
    auto pFar = ring("+1 (425) 5551212", "Ada Lovelace");
    CVirtualLine* pLine = m_pProvider->virtualLine("Kexora Line 1").value();
    ASSERT_EQ(kx::WaitUntil([&] { return monitor.GetNumCalls(0) == 1; }, 5s),
              kx::WaitResult::Satisfied);
    ASSERT_TRUE(pLine->answer().ok());

    // No signal comes from the far end: the monitor learns of the end from the line itself.
    pLine->hangup();
    // Checked without a wait: the monitor has to have dealt with the end of the call by the time
    // hangup returns.
    EXPECT_EQ(monitor.GetNumCalls(0), 0u);
    ASSERT_FALSE(monitor.States().empty());
    EXPECT_EQ(monitor.States().back(), LINECALLSTATE_IDLE);
}

TEST_F(TapiLineTest, WithheldCallerIdIsFlaggedAndNotPassedOn)
{
    // In place of a number, "P" has to give the blocked flag, "O" the out-of-area flag, and an
    // empty string the unavailable flag.
    for (const auto& [number, flags] :
         {std::pair{"P", LINECALLPARTYID_BLOCKED}, std::pair{"O", LINECALLPARTYID_OUTOFAREA},
          std::pair{"", LINECALLPARTYID_UNAVAIL}}) {
        SCOPED_TRACE(number);
        // A new monitor for each round, so that entry 1 is this round's caller ID.
        CRecordingLine monitor;
        ASSERT_TRUE(monitor.FindLineIndex(0));
        ASSERT_EQ(monitor.lineOpen(LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_ALL), LINEERR_OK);
        auto pFar = ring(number, "");
        ASSERT_EQ(kx::WaitUntil([&] { return monitor.m_events.size() >= 2; }, 5s),
                  kx::WaitResult::Satisfied);
        EXPECT_EQ(monitor.m_events[1].info.dwCallerIDFlags, flags);
        // The letter sent in place of a number must not show up as one.
        EXPECT_EQ(monitor.m_events[1].info.strCallerID, "");
        pFar->sendHangup(LineDisconnectMode::Normal);
        // The line has to be free again before the next round rings it.
        ASSERT_EQ(kx::WaitUntil([&] { return monitor.GetNumCalls(0) == 0; }, 5s),
                  kx::WaitResult::Satisfied);
    }
}

TEST_F(TapiLineTest, LinesGoneWithTheirProviderAskForReinitialisation)
{
    CTapiLine line;
    ASSERT_TRUE(line.FindLineIndex(0));
    EXPECT_FALSE(m_app.DoesLineRequireReinit());
    // The provider goes away while the application and the line still refer to it; both have to
    // notice instead of using it.
    m_pProvider.reset();
    EXPECT_TRUE(m_app.DoesLineRequireReinit());
    EXPECT_TRUE(m_app.DoesPhoneRequireReinit());
    EXPECT_EQ(m_app.GetNumLines(), 0u);
    LINEDEVCAPS caps;
    // The line was found before the provider went, and now answers like one that was never found.
    EXPECT_EQ(line.GetDevCaps(caps), LINEERR_NODEVICE);
    // Given no names, the provider offers a single line, hence the count of 1 below. Initialize
    // with the new provider also ends the request for reinitialisation.
    m_pProvider = std::make_unique<CLineProvider>(m_dir.Path(QStringLiteral("run")));
    m_app.Initialize(m_pProvider.get());
    EXPECT_FALSE(m_app.DoesLineRequireReinit());
    EXPECT_EQ(m_app.GetNumLines(), 1u);
}

TEST_F(TapiLineTest, AMakeCallRequestFromAnotherProgramReachesTheRecipient)
{
    std::vector<LINEREQMAKECALL> requests;
    // The callback learns only the mode of the request. It has to fetch the text with
    // lineGetRequest, where 0 means that a request was handed over.
    ASSERT_EQ(m_app.lineRegisterRequestRecipient(
                  0, LINEREQUESTMODE_MAKECALL, TRUE,
                  [&](DWORD, DWORD dwMode, DWORD, DWORD) {
                      LINEREQMAKECALL request;
                      EXPECT_EQ(dwMode, LINEREQUESTMODE_MAKECALL);
                      if (m_app.lineGetRequest(LINEREQUESTMODE_MAKECALL, request) == 0)
                          requests.push_back(request);
                  }),
              LINEERR_OK);
    const HWND hWnd = FindWindow(CTapiApp::kRequestWindowName);
    ASSERT_TRUE(IsWindow(hWnd));
    const UINT uMessage = RegisterWindowMessage(CTapiApp::kRequestMessageName);
    // A window message carries just two numbers, so the texts travel as global atoms and the
    // message holds their identifiers.
    const ATOM number = GlobalAddAtom("+44 (20) 7946 0000");
    const ATOM name = GlobalAddAtom("Charles Babbage");
    EXPECT_EQ(SendMessage(hWnd, uMessage, number, name), TRUE);
    // No wait is needed, because SendMessage returns only after the window has handled the message
    // and the callback has run.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strDestAddress, "+44 (20) 7946 0000");
    EXPECT_EQ(requests[0].strCalledParty, "Charles Babbage");
    EXPECT_FALSE(GlobalGetAtomName(number)); // the receiver deleted the atoms
    EXPECT_FALSE(GlobalGetAtomName(name));
    EXPECT_EQ(SendMessage(hWnd, uMessage, 0, 0), FALSE); // no number
    LINEREQMAKECALL none;
    // The callback has already taken the one valid request, and the message without a number added
    // none.
    EXPECT_EQ(m_app.lineGetRequest(LINEREQUESTMODE_MAKECALL, none), LINEERR_NOREQUEST);

    ASSERT_EQ(m_app.lineRegisterRequestRecipient(0, LINEREQUESTMODE_MAKECALL, FALSE, nullptr),
              LINEERR_OK);
    // The request window exists only while a recipient is registered, so a sender can tell from it
    // whether anyone is listening.
    EXPECT_FALSE(IsWindow(FindWindow(CTapiApp::kRequestWindowName)));
}

TEST_F(TapiLineTest, AnotherProcessAsksForACallThroughTheRequestWindowsEndpoint)
{
    std::vector<std::string> numbers;
    ASSERT_EQ(m_app.lineRegisterRequestRecipient(0, LINEREQUESTMODE_MAKECALL, TRUE,
                                                 [&](DWORD, DWORD, DWORD, DWORD) {
                                                     LINEREQMAKECALL request;
                                                     if (m_app.lineGetRequest(1, request) == 0)
                                                         numbers.push_back(request.strDestAddress);
                                                 }),
              LINEERR_OK);
    QProcess sender;
    sender.start(KEXORA_SEND, {"--string", "+1 (425) 555-1212", CTapiApp::kRequestWindowName,
                               CTapiApp::kRequestMessageName});
    // The recipient lives in this process, so the test must keep handling messages while the
    // sender runs; simply blocking until it exits could leave the sender without an answer.
    ASSERT_EQ(kx::WaitUntil([&] { return sender.state() == QProcess::NotRunning; }, 10s),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAll().toStdString();
    // Comparing the whole list also shows that the request arrived exactly once.
    EXPECT_EQ(numbers, std::vector<std::string>{"+1 (425) 555-1212"});
}

} // namespace
