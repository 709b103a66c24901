// The infrared server's window, phone keys, client-mode messages, status display and reports,
// and the binding of the device's libraries.
#include "OemServerFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinApi.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kx::test;
using Lines = std::vector<std::string>;

namespace {

using Server = CInfraredDialogServer;

} // namespace

TEST_F(OemServerFixture, TheWindowIsFoundByItsNameAndReachedByRegisteredMessages)
{
    MakeServer();
    const HWND found = FindWindow(Server::kWindowName);
    ASSERT_EQ(found, m_server->GetSafeHwnd());
    // Registering the same string yields the same message number everywhere in the session, so a
    // sender needs no more than the window name and this string.
    ASSERT_TRUE(::PostMessage(found, RegisterWindowMessage("HALDEN_PHONE_MSG"), 0, 4));
    // A posted message is only queued, so it has to be handled before the log is read.
    Settle();
    EXPECT_EQ(m_host->log, Lines{"Dial 4"});
}

TEST_F(OemServerFixture, BindingOverTheLibraryVariants)
{
    struct Case
    {
        const char* name;
        std::optional<OemDeviceVariant> variant; // none: no library installed
        bool registered;
        size_t ringReports;
    };
    // A missing OsdTerminate or client-mode export makes the whole binding fail. The status and
    // proxy exports are optional: without the first the server registers but sends no ring report,
    // and without the second nothing checked here changes.
    const Case cases[] = {
        {"complete", OemDeviceVariant::Complete, true, 1},
        {"without status reports", OemDeviceVariant::NoAppStatus, true, 0},
        {"without OsdTerminate", OemDeviceVariant::NoTerminate, false, 0},
        {"without a client-mode export", OemDeviceVariant::NoClientModeExport, false, 0},
        {"without a proxy export", OemDeviceVariant::NoProxyExport, true, 1},
        {"none", std::nullopt, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library and the error log of the previous case are removed, as either would distort
        // the binding or the count of log records.
        QDir(m_dir.Path("devices")).removeRecursively();
        QFile::remove(QString::fromStdString(m_app->GetErrorLogPath()));
        m_bInstallDevice = c.variant.has_value();
        if (c.variant)
            InstallDevice(*c.variant);
        else
            ASSERT_TRUE(kxhelpSetRegistryLocalString("\\Devices", "DeviceDirectory",
                                                     m_dir.Path("devices").toStdString()));
        // False leaves the libraries unloaded, so the test decides when binding happens.
        MakeServer(false);
        m_server->LoadInfraredLibrary(kModeId);
        // The manager's message tries again; the log still says it once.
        EXPECT_EQ(Send(Server::PxaClientModeMsg(), 0, kModeId), 0);
        EXPECT_EQ(m_server->GetModeId() != 0, c.registered);
        // Two attempts have been made by now, yet a failure is recorded a single time.
        EXPECT_EQ(UnavailableLogRecords(), c.registered ? 0 : 1);
        m_host->log.clear();
        // An unbound server also answers 0, so the panel's log is what shows whether the digit was
        // dialled.
        EXPECT_EQ(Send(Server::PhoneMsg(), 0, 5), 0);
        EXPECT_EQ(m_host->log, c.registered ? Lines{"Dial 5"} : Lines{});
        m_server->NotifyToPM(4);
        // In the case with no library there is no test device to ask.
        if (m_device) {
            EXPECT_EQ(m_device->Calls("OsdAppStatus").size(), c.ringReports);
        }
        // The order matters: unloading still calls into the device to unregister, so the device is
        // released last.
        m_server->UnloadInfraredLibrary();
        m_server.reset();
        m_device.reset();
    }
}

TEST_F(OemServerFixture, ALibraryInTheDataDirectoryNeverLoads)
{
    // The library is complete, so its place is the only thing that keeps it from being loaded.
    m_device =
        std::make_unique<COemTestDevice>(m_dir.Path("data/devices"), OemDeviceVariant::Complete);
    MakeServer(false);
    m_server->LoadInfraredLibrary(kModeId);
    EXPECT_EQ(m_server->GetModeId(), 0);
    EXPECT_TRUE(m_device->Calls().empty());
    EXPECT_EQ(UnavailableLogRecords(), 1);
}

TEST_F(OemServerFixture, RegistrationTakesTheStartSubmodeAndWaitsForTheManager)
{
    struct Case
    {
        int startMode;
        int registeredSubmode;
    };
    // Start modes 1 and -11 register submode 1; -1, 0 and -10 register submode 0.
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{-10, 0}, Case{-11, 1}}) {
        SCOPED_TRACE(c.startMode);
        m_app->SetStartMode(c.startMode);
        MakeServer(false);
        m_device->ClearCalls();
        m_server->LoadInfraredLibrary(kModeId);
        EXPECT_EQ(m_device->Calls("PxaRegisterApp"),
                  Lines{"PxaRegisterApp(7," + std::to_string(c.registeredSubmode) + ")"});
        // The submode passed at registration is only a proposal. The server's own stays at -1
        // until the manager sends a client-mode message.
        EXPECT_EQ(m_server->GetSubmode(), -1);
        m_server->UnloadInfraredLibrary();
        EXPECT_EQ(m_device->Calls("PxaUnregisterApp"), Lines{"PxaUnregisterApp(7)"});
        m_server.reset();
    }
}

TEST_F(OemServerFixture, ARefusedRegistrationOrModeIdZeroReleasesTheLibraries)
{
    MakeServer(false);
    // Any use of the libraries ends here: an answer of 1 from PxaRegisterApp counts as a refusal.
    m_device->SetAnswer("PxaRegisterApp", 1);
    m_server->LoadInfraredLibrary(kModeId);
    EXPECT_EQ(m_server->GetModeId(), 0);
    EXPECT_FALSE(m_server->GetOsdPermitted());
    // With a bound display library event 0 would send a report, so silence shows that it was let
    // go.
    m_server->NotifyToPM(0);
    EXPECT_TRUE(m_device->Calls("OsdAppStatus").empty()); // the display library is released

    // Forgets the refused registration, which the last check of this test would otherwise still
    // find.
    m_device->Reset();
    // Mode id 0 is turned down before the device is asked to register anything.
    m_server->LoadInfraredLibrary(0);
    EXPECT_EQ(m_server->GetModeId(), 0);
    EXPECT_EQ(m_server->GetSubmode(), -1);
    m_server->NotifyToPM(0);
    EXPECT_TRUE(m_device->Calls("OsdAppStatus").empty());
    EXPECT_TRUE(m_device->Calls("PxaRegisterApp").empty());
}

TEST_F(OemServerFixture, PhoneKeys)
{
    struct Case
    {
        WPARAM code;
        LPARAM argument;
        BOOL callShown;
        Lines requests;
    };
    // Code 0 dials its argument only from 0 to 9. Code 5 goes off hook only while no call is
    // shown, and code 6 acts only while one is. Codes 9 and 10 move the volume by 10 from the 50
    // set below. Codes 8 and 14 have tests of their own.
    const Case cases[] = {
        {0, 0, FALSE, {"Dial 0"}},
        {0, 9, FALSE, {"Dial 9"}},
        {0, 10, FALSE, {}},
        {0, -1, FALSE, {}},
        {1, 0, FALSE, {"Dial *"}},
        {2, 0, FALSE, {"Dial #"}},
        {3, 0, FALSE, {"Redial"}},
        {4, 0, FALSE, {"Flash"}},
        {5, 0, FALSE, {"Layout 6000", "HandsFree"}},
        {5, 0, TRUE, {}},
        {6, 0, TRUE, {"HandsFree"}},
        {6, 0, FALSE, {}},
        {7, 0, FALSE, {"Hold"}},
        {9, 0, FALSE, {"Volume 60"}},
        {10, 0, FALSE, {"Volume 40"}},
        {11, 0, FALSE, {"EndPersistentDial", "GoHangup"}},
        {12, 0, FALSE, {}},
        {13, 0, FALSE, {}},
        {15, 0, FALSE, {}},
        {22, 0, FALSE, {}},
        {23, 0, FALSE, {}},
        {1000, 0, FALSE, {}},
    };
    MakeServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " argument " << c.argument);
        m_host->log.clear();
        m_host->callShown = c.callShown;
        m_host->volume = 50;
        // Cleared each time, because the check at the end expects every key, even an ignored one,
        // to mark the request as coming from the device.
        m_server->SetDeviceRequest(FALSE);
        EXPECT_EQ(Send(Server::PhoneMsg(), c.code, c.argument), 0);
        EXPECT_EQ(m_host->log, c.requests);
        EXPECT_TRUE(m_server->GetDeviceRequest());
    }
}

TEST_F(OemServerFixture, TheMuteKeyTogglesAndHangUpRequestsHangUp)
{
    MakeServer();
    // One code serves both directions, so the second press has to undo the first.
    Send(Server::PhoneMsg(), 14, 0);
    Send(Server::PhoneMsg(), 14, 0);
    EXPECT_EQ(m_host->log, (Lines{"Mute on", "Mute off"}));

    m_host->log.clear();
    EXPECT_EQ(Send(Server::PhoneOffMsg()), 0);
    EXPECT_EQ(Send(Server::TamOffMsg()), 0);
    // Phone off does the same as phone key 11. The answering machine's version stops playback
    // before it hangs up.
    EXPECT_EQ(m_host->log, (Lines{"EndPersistentDial", "GoHangup", "Stop", "GoHangup"}));

    // The answering machine's hang-up needs the advanced skin.
    m_host->advanced = FALSE;
    m_host->log.clear();
    EXPECT_EQ(Send(Server::TamOffMsg()), 0);
    EXPECT_TRUE(m_host->log.empty());
}

TEST_F(OemServerFixture, RequestsBeforeRegistrationAnswerZeroAndChangeNothing)
{
    // The device is installed but not yet loaded, which is the state in which a message could
    // arrive early.
    MakeServer(false);
    const QString list = m_dir.Path("names.txt");
    const OemRequest cases[] = {
        {"digit", Server::PhoneMsg(), 0, 5},
        {"off hook", Server::PhoneMsg(), 5, 0},
        {"play all", Server::TamMsg(), 0, 2},
        {"delete all", Server::TamDeleteAllMsg(), 0, 0},
        {"phone off", Server::PhoneOffMsg(), 0, 0},
        {"answering machine off", Server::TamOffMsg(), 0, 0},
        {"permit display", Server::PxaPermitOsdMsg(), 1, 0},
        {"update display", Server::PxaUpdateOsdMsg(), 0, 0},
        {"list of names", Server::GetListOfNamesMsg(), GlobalAddAtom(list.toStdString()), 0},
        {"dial by name", Server::DialNameOnListMsg(), GlobalAddAtom("Ann"), 0},
        {"stop report", Server::StopAudioPlayMsg(), 0, 0},
    };
    for (const OemRequest& c : cases) {
        SCOPED_TRACE(c.name);
        // For the list of names 0 is also the answer to success, so the missing file at the end is
        // what proves that nothing was done.
        EXPECT_EQ(Send(c.message, c.wParam, c.lParam), 0);
    }
    EXPECT_TRUE(m_host->log.empty());
    EXPECT_TRUE(m_device->Calls().empty());
    EXPECT_FALSE(m_server->GetOsdPermitted());
    EXPECT_FALSE(QFile::exists(list));
}

TEST_F(OemServerFixture, ClientModeRequests)
{
    struct Case
    {
        const char* name;
        BOOL advanced;
        WPARAM submode;
        LPARAM modeId;
        LRESULT answer;
        Lines requests;
    };
    // The answer is the submode now in force. On the basic skin a request for the answering
    // machine falls back to submode 0 and leaves the panel alone. A foreign mode id or an unknown
    // submode answers -1.
    const Case cases[] = {
        {"answering machine", TRUE, 1, kModeId, 1, {"Layout 6100"}},
        {"phone", TRUE, 0, kModeId, 0, {"Layout 6000", "HandsFree"}},
        {"answering machine on the basic skin", FALSE, 1, kModeId, 0, {}},
        {"another mode id", TRUE, 0, kModeId + 1, -1, {}},
        {"submode 2", TRUE, 2, kModeId, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that the submode starts at -1 and a rejected request can
        // be seen to leave it there.
        MakeServer(false);
        m_server->LoadInfraredLibrary(kModeId);
        m_host->log.clear();
        // The phone submode goes off hook like phone key 5, which needs a panel with no call
        // shown.
        m_host->callShown = FALSE;
        m_host->advanced = c.advanced;
        EXPECT_EQ(Send(Server::PxaClientModeMsg(), c.submode, c.modeId), c.answer);
        EXPECT_EQ(m_server->GetSubmode(), c.answer);
        EXPECT_EQ(m_host->log, c.requests);
        m_server->UnloadInfraredLibrary();
        m_server.reset();
    }
}

TEST_F(OemServerFixture, TheManagersOwnSubmodeChangeIsNotReportedBack)
{
    MakeServer(false);
    m_server->LoadInfraredLibrary(kModeId);
    m_device->ClearCalls();
    // The manager already knows of this change, so the panel's echo of it below must not be sent
    // back.
    Send(Server::PxaClientModeMsg(), 1, kModeId);
    // The panel's layout switch to 6100 reports the submode to the server.
    m_server->SetCurrentSubmode(1, FALSE);
    EXPECT_TRUE(m_device->Calls("PxaNotifyClientMode").empty());
    // The user's own switch, and a repeat on activation, are reported.
    m_server->SetCurrentSubmode(0, FALSE);
    m_server->SetCurrentSubmode(0, FALSE);
    m_server->SetCurrentSubmode(0, TRUE);
    EXPECT_EQ(m_device->Calls("PxaNotifyClientMode"),
              (Lines{"PxaNotifyClientMode(7,0,0)", "PxaNotifyClientMode(7,0,0)"}));
    EXPECT_TRUE(m_server->GetOsdPermitted());
    // A submode change asks the device again whether display is permitted, so this answer takes
    // effect with the next switch.
    m_device->SetAnswer("PxaGetOsdPermitState", 0);
    m_server->SetCurrentSubmode(1, FALSE);
    EXPECT_FALSE(m_server->GetOsdPermitted());
    // The manager's own message grants permission directly, although the device's permit state
    // would still answer 0.
    EXPECT_EQ(Send(Server::PxaPermitOsdMsg(), 1), 0);
    EXPECT_TRUE(m_server->GetOsdPermitted());
}

TEST_F(OemServerFixture, StatusDisplay)
{
    struct Case
    {
        int status;
        Lines shown;
    };
    const Case cases[] = {
        {Server::IR_STATUS_OFFHOOK, {"OsdDisplayString(255,IN USE,1027,2)"}},
        {Server::IR_STATUS_DIAL, {"OsdDisplayString(255,5551234,1024,3)"}},
        {Server::IR_STATUS_CID, {"OsdDisplayString(255,Ann Smith,1027,2)"}},
        {Server::IR_STATUS_ONHOLD, {"OsdDisplayString(255,ON HOLD,1027,2)"}},
        {Server::IR_STATUS_ONMUTE, {"OsdDisplayString(255,MUTE,3,2)"}},
        {Server::IR_STATUS_RECORD, {"OsdDisplayString(255,RECORDING,774,2)"}},
        {Server::IR_STATUS_DELETE, {"OsdDisplayString(255,DELETING,774,2)"}},
        {Server::IR_STATUS_PLAY, {}}, // nothing played yet: no number
        {11, {}},
    };
    MakeServer();
    // The dial and caller statuses show these texts in place of a fixed word.
    m_server->SetDialString("5551234");
    m_server->SetCallerText("Ann Smith");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        m_device->ClearCalls();
        m_server->SetIRStatus(c.status);
        m_server->DisplayIRInformation();
        EXPECT_EQ(m_device->Calls(), c.shown);
    }
    // The last case set status 11, so the one before it, PLAY, has become the previous status.
    EXPECT_EQ(m_server->GetPrevIRStatus(), Server::IR_STATUS_PLAY);

    // The display mode keys move the row of the status texts.
    Send(Server::TamMsg(), 13, 0);
    m_device->ClearCalls();
    m_server->SetIRStatus(Server::IR_STATUS_OFFHOOK);
    m_server->DisplayIRInformation();
    EXPECT_EQ(m_device->Calls(), Lines{"OsdDisplayString(255,IN USE,1027,3)"});

    // A display that is off shows nothing.
    m_device->SetAnswer("OsdIsEnabled", 0);
    m_device->ClearCalls();
    m_server->DisplayIRInformation();
    EXPECT_TRUE(m_device->Calls().empty());
}

TEST_F(OemServerFixture, WithoutPermissionNothingIsShownButPlayingStillRestartsTheCountdown)
{
    MakeServer();
    Send(Server::PxaPermitOsdMsg(), 0);
    m_server->SetDisplayCountdown(2);
    ASSERT_TRUE(m_server->IsStatusHeld());
    // Off hook comes first and playing second, so the values checked afterwards are those that
    // playing leaves behind.
    for (int status : {Server::IR_STATUS_OFFHOOK, Server::IR_STATUS_PLAY}) {
        m_server->SetIRStatus(status);
        m_server->DisplayIRInformation();
    }
    EXPECT_TRUE(m_device->Calls("OsdDisplay").empty());
    EXPECT_FALSE(m_server->IsStatusHeld());
    // The countdown was set to 2 above; 5 shows that it was started afresh and not just left
    // running.
    EXPECT_EQ(m_server->GetDisplayCountdown(), 5);
}

TEST_F(OemServerFixture, StatusReports)
{
    struct Case
    {
        int event;
        Lines reported;
    };
    // Events 7, 8, 12 and -1 have no report, and the server passes over them silently.
    const Case cases[] = {
        {0, {"OsdAppStatus(1,0,0)"}},
        {1, {"OsdAppStatus(1,0,1)"}},
        {2, {"OsdAppStatus(1,1,1)"}},
        {3, {"OsdAppStatus(1,1,0)"}},
        {4, {"OsdAppStatus(1,2,0)"}},
        {6, {"OsdAppStatus(0,1,0)"}},
        {7, {}},
        {8, {}},
        {10, {"OsdAppStatus(1,3,0)"}},
        {11, {"OsdAppStatus(1,3,1)"}},
        {12, {}},
        {-1, {}},
    };
    MakeServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        m_device->ClearCalls();
        // Every case starts from event 1, so its report does not depend on the case before. That
        // matters for ringing, which is reported or held back according to what came earlier.
        m_server->NotifyToPM(1);
        // Drops the report of the preparing event 1.
        m_device->ClearCalls();
        m_server->NotifyToPM(c.event);
        EXPECT_EQ(m_device->Calls(), c.reported);
    }
    // One ringing call reports its ringing once.
    m_server->NotifyToPM(1);
    m_device->ClearCalls();
    m_server->NotifyToPM(4);
    m_server->NotifyToPM(4);
    EXPECT_EQ(m_device->Calls(), Lines{"OsdAppStatus(1,2,0)"});
}

TEST_F(OemServerFixture, VolumeKeysShowHalfTheLevelThePanelReports)
{
    MakeServer();
    m_host->volume = 95;
    Send(Server::PhoneMsg(), 9, 0);
    // The step of 10 is requested without a limit, so 95 becomes 105. The panel settles at 100,
    // and the bar shows half of what it reports, 50, not half of what was asked.
    EXPECT_EQ(m_host->log, Lines{"Volume 105"});
    EXPECT_EQ(m_device->Calls(), Lines{"OsdDisplayBargraph(255,PHONE VOLUME,50,50)"});
    m_device->ClearCalls();
    // The label depends on who asked: a change not marked as coming from the device is shown with
    // the LCD wording. Stepping down from 100 gives 90, shown as 45.
    m_server->SetDeviceRequest(FALSE);
    m_server->AdjustSpeakerVolume(FALSE);
    EXPECT_EQ(m_device->Calls(), Lines{"OsdDisplayBargraph(255,PHONE VOLUME (LCD),50,45)"});
}

TEST_F(OemServerFixture, TheIdleRefreshWaitsWhileTheStatusIsHeldOrACallRuns)
{
    AddMessage(*m_pSystem, Part::Sound);
    MakeServer();
    Show(0);
    m_server->RefreshIdleDisplay();
    EXPECT_TRUE(m_device->Calls().empty()); // held from the start
    m_server->SetIRStatus(Server::IR_STATUS_DELETE);
    // A new server holds its status, and showing the deletion is what ends the hold. Without this
    // step the call check below would pass for the wrong reason.
    m_server->DisplayIRInformation(); // releases the hold
    m_device->ClearCalls();
    m_host->callInProgress = TRUE;
    m_server->RefreshIdleDisplay();
    EXPECT_TRUE(m_device->Calls().empty());
    m_host->callInProgress = FALSE;
    m_server->RefreshIdleDisplay();
    // The one message is both new and part of the total, so both reports carry 1.
    EXPECT_EQ(m_device->Calls(), (Lines{"OsdAppStatus(0,0,1)", "OsdAppStatus(0,2,1)"}));
}

TEST_F(OemServerFixture, AnsweringMachineRequestsOnAnEmptyListAnswerZeroAndPlayNothing)
{
    AddMessage(*m_pSystem, Part::None); // a row, but nothing to play in it
    MakeServer();
    Show(0);
    // Selecting the row gives play and delete something to act on; it is the lack of sound that
    // stops them.
    m_host->selected = 0;
    // The pairs are play, play all, previous, next, delete and delete all.
    for (auto [code, argument] : {std::pair{0, 0}, {0, 2}, {1, 0}, {2, 0}, {4, 0}, {5, 0}}) {
        SCOPED_TRACE(testing::Message() << "code " << code << " argument " << argument);
        EXPECT_EQ(Send(Server::TamMsg(), WPARAM(code), argument), 0);
        Settle();
        EXPECT_FALSE(m_server->IsPlaying());
        // The row must survive both delete requests, since a message with nothing to play is not
        // theirs to remove.
        EXPECT_EQ(m_pSystem->GetFolder(1)->GetChildList().size(), 1u);
        // Other panel requests are allowed in the log; only a line that starts a playback counts
        // against the server.
        for (const std::string& line : m_host->log)
            EXPECT_NE(line.rfind("Play ", 0), 0u) << line;
    }
}
