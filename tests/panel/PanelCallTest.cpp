// The panel's keys over the real call handler and the virtual line: the far end answers the
// numbers the panel dials and calls the panel with a caller ID.
#include "PanelFixture.h"
#include "app/main/AppInterfaces.h"
#include "app/main/CKexCallHost.h"
#include "calls/CCallHandler.h"
#include "calls/CCallState.h"
#include "panel/CCallHandlerControl.h"
#include "panel/CPanelCallKeys.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelOptionsHost.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineProvider.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVLine.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CChildWnd.h"
#include "platform/win/ui/InputMessages.h"
#include "resources/module/OptionsIds.h"
#include "settings/COptionsPropertySheet.h"
#include "tests/settings/SheetDriver.h"
#include "tests/support/FakeSoundDevice.h"
#include "tests/support/WaitFor.h"
#include "tools/kexora-line/CFarEndSession.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kx::test;
using namespace std::chrono_literals;

namespace {

// Joins the panel to a real CCallHandler. A key click reaches m_cmd, goes through m_control to the
// handler, and the handler reports back to m_cmd as its panel. Tests put a CFarEndSession on the
// line's socket and poll both ends with waitFor, because a call moves on by itself after the
// click.
class PanelCallTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        qputenv("KEXORA_PROMPT_DIR", KX_PROMPT_DIR);
        UseDefaultSkin();
        OpenStore();
        AddMailbox(0);
        // The order counts from here: telephony runs before the handler is created, and the
        // handler has its panel and receives the line's notifications before Start.
        ASSERT_TRUE(m_app->StartTelephony());
        m_app->GetMediaApp()->SetSoundDevice(&m_sound);
        m_host = std::make_unique<CKexCallHost>(*m_app);
        m_handler = std::make_unique<CCallHandler>(*m_host);
        ASSERT_TRUE(m_handler->Create().ok());
        ASSERT_TRUE(MakePanel());
        // The commands and the handler need each other, so the link is closed in two steps:
        // SetCallControl for what the keys ask, SetPanel for what the call reports.
        m_cmd = std::make_unique<CPanelCommands>(*m_panel, PanelAppOf(*m_app));
        m_control = std::make_unique<CCallHandlerControl>(*m_handler);
        m_cmd->SetCallControl(m_control.get());
        m_handler->SetPanel(m_cmd.get());
        m_app->SetLineNotifyWnd(m_handler->GetSafeHwnd());
        ASSERT_TRUE(m_handler->Start());
    }
    void TearDown() override
    {
        // The commands let go of the control before it is destroyed, and the handler goes while
        // the m_cmd it was given still exists. The sound device is a member of this fixture, so
        // the media application gives it up before telephony stops.
        m_cmd->SetCallControl(nullptr);
        m_handler.reset();
        m_control.reset();
        m_cmd.reset();
        m_app->GetMediaApp()->SetSoundDevice(nullptr);
        m_app->StopTelephony();
        PanelFixture::TearDown();
    }

    QString socketPath() const
    {
        // Taking value() directly presumes that the default line exists, so call this after SetUp
        // has started telephony.
        return m_app->GetMediaApp()
            ->GetLineProvider()
            ->virtualLine(kDefaultLineName)
            .value()
            ->socketPath();
    }
    std::string Text(UINT nID) const { return m_panel->GetControl(nID)->GetWindowText(); }
    void Click(UINT nID)
    {
        // Code -2 is the click notification. The header lives on this stack frame, which works
        // because SendMessage returns after the panel has handled it; the display can therefore be
        // checked straight after a click.
        NMHDR header{m_panel->GetSafeHwnd(), nID, static_cast<UINT>(-2)};
        SendMessage(m_panel->GetSafeHwnd(), WM_NOTIFY, nID, reinterpret_cast<LPARAM>(&header));
    }
    bool State(WORD slot) const { return m_handler->IsCurrentState(slot); }

    FakeSoundDevice m_sound;
    std::unique_ptr<CKexCallHost> m_host;
    std::unique_ptr<CCallHandler> m_handler;
    std::unique_ptr<CPanelCommands> m_cmd;
    std::unique_ptr<CCallHandlerControl> m_control;
};

// A far end that takes the panel's call, listens for a short time and then finishes by itself, so
// tests can wait for isFinished without hanging up from the panel.
FarEndScript answering()
{
    FarEndScript script;
    script.m_role = FarEndScript::Role::Answer;
    script.m_steps = {{FarEndStep::Kind::Listen, {}, 1000, false}};
    return script;
}

} // namespace

TEST_F(PanelCallTest, DialKeysAndTheCallKeyPlaceACallThatRedialPlacesAgain)
{
    auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    {
        // The block ends this session before the second one starts on the same socket path.
        CFarEndSession far(answering());
        ASSERT_TRUE(far.start(socketPath()).ok());
        // A started session need not have reached the line yet; dialling before the line sees it
        // would find nobody to answer.
        ASSERT_TRUE(waitFor([&] { return line.value()->isFarEndWaiting(); }));
        // Keys 5023 to 5027 carry the digits 1 to 5, so this types 5 5 5 1 2 3 4. The display
        // groups them as 555-1234, while the far end must receive the bare 5551234.
        for (UINT key : {5027u, 5027u, 5027u, 5023u, 5024u, 5025u, 5026u})
            Click(key);
        EXPECT_EQ(Text(5002), "555-1234");
        Click(5011);
        ASSERT_TRUE(waitFor([&] { return far.isFinished(); }, 20s));
        EXPECT_EQ(far.dialledNumber(), "5551234");
        // The far end can finish before the handler is idle again, and the redial below needs an
        // idle line.
        ASSERT_TRUE(waitFor([&] { return State(CH_STATE_WAITING_FOR_CALL); }, 10s));
        // The far end answered: a busy tone at the end of this call would start no redial.
        EXPECT_EQ(m_panel->GetPersistentDialState(), 0);
    }
    ASSERT_NE(m_panel->GetRedialAddress(), nullptr);
    EXPECT_EQ(m_panel->GetRedialAddress()->m_strAddress, "5551234");
    CFarEndSession again(answering());
    ASSERT_TRUE(again.start(socketPath()).ok());
    ASSERT_TRUE(waitFor([&] { return line.value()->isFarEndWaiting(); }));
    // No digits are typed this time, so the number can come only from the stored redial address.
    Click(5019);
    ASSERT_TRUE(waitFor([&] { return again.isFinished(); }, 20s));
    EXPECT_EQ(again.dialledNumber(), "5551234");
}

TEST_F(PanelCallTest, ABusyNumberIsRedialledUntilTheFarEndAnswers)
{
    const std::string configuration = kxhelpGetCurrentConfigurationName();
    // Both settings are written before the call. An interval of 1 keeps the countdown short enough
    // for the ten ticks allowed below.
    ASSERT_TRUE(kxhelpSetConfigInt(configuration, "PersistentDialRetries", 3));
    ASSERT_TRUE(kxhelpSetConfigInt(configuration, "PersistentDialInterval", 1));
    auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    {
        FarEndScript busy = answering();
        // Reuses the answering script, but the busy flag makes this far end refuse the call, which
        // is what sets off the automatic redial.
        busy.m_bBusy = true;
        CFarEndSession far(busy);
        ASSERT_TRUE(far.start(socketPath()).ok());
        ASSERT_TRUE(waitFor([&] { return line.value()->isFarEndWaiting(); }));
        for (UINT key : {5027u, 5027u, 5027u, 5023u, 5024u, 5025u, 5026u})
            Click(key);
        Click(5011);
        ASSERT_TRUE(waitFor([&] { return far.isFinished(); }, 20s));
        // State 2 is the countdown between two attempts; the loop below ticks only while it lasts.
        ASSERT_TRUE(waitFor([&] { return m_panel->GetPersistentDialState() == 2; }, 10s));
        EXPECT_TRUE(m_panel->IsPersistentDialActive());
    }
    // The answering far end is put in place before the test ticks the countdown, so that the
    // redial finds somebody.
    CFarEndSession again(answering());
    ASSERT_TRUE(again.start(socketPath()).ok());
    ASSERT_TRUE(waitFor([&] { return line.value()->isFarEndWaiting(); }));
    // The call handler's clock ticks the countdown; the test ticks it at once.
    for (int tick = 0; tick < 10 && m_panel->GetPersistentDialState() == 2; ++tick)
        m_panel->CheckPersistentDial();
    ASSERT_TRUE(waitFor([&] { return again.isFinished(); }, 20s));
    EXPECT_EQ(again.dialledNumber(), "5551234");
    // The far end answered: the sequence is over.
    EXPECT_FALSE(m_panel->IsPersistentDialActive());
    EXPECT_EQ(m_panel->GetPersistentDialState(), 0);
}

TEST_F(PanelCallTest, ACallerRingsThePanelWhichAnswersHoldsAndHangsUp)
{
    FarEndScript script;
    script.m_strCallerNumber = QStringLiteral("5550100");
    script.m_strCallerName = QStringLiteral("Ada Lovelace");
    // Many rings and a long Listen step keep the caller there while the test works through answer,
    // hold and hang-up; the panel's hang-up is meant to end the call.
    script.m_nRings = 20;
    script.m_strRecordPath = m_dir.Path("heard.wav");
    script.m_steps = {{FarEndStep::Kind::Listen, {}, 60000, false}};
    ASSERT_TRUE(kxhelpSetConfigLineString("", 1, "HoldFilename",
                                          std::string(KX_PROMPT_DIR) + "/On-Hold Music.wav"));
    CFarEndSession far(script);
    ASSERT_TRUE(far.start(socketPath()).ok());
    // The name on the display shows that the caller ID has arrived, and so that the line is
    // ringing when the call key is pressed.
    ASSERT_TRUE(waitFor([&] { return Text(5003) == "Ada Lovelace"; }, 10s));
    EXPECT_FALSE(Text(5002).empty());

    Click(5011);
    ASSERT_TRUE(waitFor([&] { return State(CH_STATE_HANDS_FREE); }, 10s));
    // The handler's state and the key's own flag are kept apart, so each step checks both.
    EXPECT_TRUE(m_cmd->CallKeys().IsHandsFree());
    Click(5017);
    ASSERT_TRUE(waitFor([&] { return State(CH_STATE_ON_HOLD); }, 10s));
    EXPECT_TRUE(m_cmd->CallKeys().IsHold());
    // The far end hears the hold music.
    const int framesAtHold = far.framesSent();
    // Waiting for more than 100 further frames makes the recording cover a stretch of the hold,
    // not just its first moment.
    ASSERT_TRUE(waitFor([&] { return far.framesSent() > framesAtHold + 100; }, 10s));
    // The same key that answered now hangs up, even from hold.
    Click(5011);
    ASSERT_TRUE(waitFor([&] { return far.isFinished(); }, 20s));
    ASSERT_TRUE(waitFor([&] { return State(CH_STATE_WAITING_FOR_CALL); }, 10s));
    EXPECT_FALSE(m_cmd->CallKeys().IsHandsFree());
    auto heard = kx::sound::SoundFileReader::open(script.m_strRecordPath.toStdString());
    ASSERT_TRUE(heard.ok());
    std::vector<std::int16_t> samples(static_cast<std::size_t>(heard.value().fileFrames()));
    // The buffer is sized from the file's frame count, then cut to what read() delivered, so no
    // unread zeros are examined.
    samples.resize(heard.value().read(samples));
    // One sample beyond 2000, about 6 % of the 16-bit range, is enough to tell music from silence
    // or faint noise.
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(),
                            [](std::int16_t s) { return std::abs(s) > 2000; }));
}

TEST_F(PanelCallTest, TheSkinStaysDuringACallButTheOptionsAreStored)
{
    // The sounds the options pages check for, as start-up leaves them in the data directory.
    for (const char* sound : {"ModRing.wav", "On-Hold Music.wav", "On-Hold Courtesy Message.wav",
                              "Answering Machine Greeting.wav", "Default System Greeting.wav"})
        QFile::copy(QStringLiteral(KX_PROMPT_DIR "/") + sound,
                    QString::fromStdString(m_app->GetDefaultDir()) + sound);
    ASSERT_TRUE(kxhelpSetConfigLineString("", 1, "LocalPhoneNumber", "5550199"));
    // The test starts on the advanced skin, so clicking its check box below asks for a switch to
    // the other one.
    ASSERT_TRUE(COptionsPropertySheet::IsAdvancedSkinCurrent(m_app->GetSettings()));
    FarEndScript script;
    script.m_strCallerNumber = QStringLiteral("5550100");
    script.m_nRings = 20;
    script.m_steps = {{FarEndStep::Kind::Listen, {}, 60000, false}};
    CFarEndSession far(script);
    ASSERT_TRUE(far.start(socketPath()).ok());
    ASSERT_TRUE(waitFor([&] { return Text(5002).find("5550100") != std::string::npos; }, 10s));
    Click(5011);
    ASSERT_TRUE(waitFor([&] { return State(CH_STATE_HANDS_FREE); }, 10s));

    // RunOptions blocks while the sheet is open; the second function works the sheet meanwhile.
    RunModalSheet([&] { return m_cmd->OptionsHost().RunOptions(); },
                  [&](SheetDriver& sheet) {
                      ASSERT_TRUE(sheet.Page("Dialing"));
                      // The retry count and the skin are changed under one OK, to show that
                      // refusing the skin does not discard the rest.
                      sheet.Type(IDC_DIAL_RETRIES, "4");
                      sheet.Click(IDC_OPTIONS_ADVANCED_SKIN);
                      sheet.Click(IDOK);
                      EXPECT_FALSE(sheet.IsOpen());
                  });
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_SKIN_SWITCH_BUSY});
    int retries = 0;
    // The start value and the fallback are both 0, so a 4 must have been stored by the sheet.
    kxhelpGetConfigInt("", "PersistentDialRetries", 0, retries);
    EXPECT_EQ(retries, 4);
    // Runs queued events first, so that a skin switch put off until later would show up in the
    // next check.
    QApplication::processEvents();
    EXPECT_TRUE(COptionsPropertySheet::IsAdvancedSkinCurrent(m_app->GetSettings()));

    Click(5011);
    ASSERT_TRUE(waitFor([&] { return far.isFinished(); }, 20s));
    ASSERT_TRUE(waitFor([&] { return State(CH_STATE_WAITING_FOR_CALL); }, 10s));
}
