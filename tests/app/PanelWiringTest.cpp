// The phone panel as start-up wires it, in this process: what the panel's window shows through
// its commands at start (the status line, the saved levels), the commands of its menu that the
// application answers (the About box, the tutorial), and the call handler's clock driving the
// automatic redial through the panel.
#include "app/CSkinnedAboutWnd.h"
#include "panel/CControlPanel.h"
#include "panel/CControlVUMeter.h"
#include "panel/CPanelCommands.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineProvider.h"
#include "platform/media/QRVApp.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/InputMessages.h"
#include "resources/module/PanelWindowIds.h"
#include "store/CMsgAddress.h"
#include "tests/app/WholeProgramFixture.h"
#include "tests/support/WaitFor.h"
#include "tools/kexora-line/CFarEndSession.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

// The tests write the settings that start-up reads in the callback given to Start, then send
// commands to the panel's window and look at the effect: a control's text or value, a window, a
// file, or a number that reaches the far end of a virtual line. Whatever finishes later is awaited
// with waitFor, which lets the test go on as soon as the condition holds.
class PanelWiringTest : public WholeProgramFixture
{
protected:
    CControlPanel& panel() { return *dynamic_cast<CControlPanel*>(m_parts.GetPanel()); }
    std::string text(UINT nID) { return panel().GetControl(nID)->GetWindowText(); }
    // The cast is to a reference, so a control of another type throws instead of giving a
    // meaningless value.
    int meter(UINT nID)
    {
        return dynamic_cast<CControlVUMeter&>(*panel().GetControl(nID)).GetValue();
    }
    static void setLevel(std::string_view value, DWORD level)
    {
        // The level is stored as four bytes, lowest first: 70 becomes 46 00 00 00 in hex, and 300
        // would become 2C 01 00 00.
        const BYTE bytes[4] = {BYTE(level), BYTE(level >> 8), BYTE(level >> 16), BYTE(level >> 24)};
        ASSERT_TRUE(kxhelpSetRegistryUserBinary("\\ControlPanel", value, bytes));
    }
};

} // namespace

TEST_F(PanelWiringTest, TheStatusLineAndTheSavedLevelsShowAtStart)
{
    Start([] {
        setLevel("SpeakerVolume", 70);
        setLevel("MicrophoneLevel", 20);
    });
    EXPECT_EQ(text(5050), "Ready");
    EXPECT_EQ(meter(5065), 70);
    EXPECT_EQ(meter(5066), 20);
}

TEST_F(PanelWiringTest, TheMenusAboutAndTutorialReachTheApplication)
{
    Start();
    // The About box opens over the panel and closes on Escape.
    bool bShown = false;
    // Queued before the command is sent, because that SendMessage does not return until the box
    // has closed. The lambda runs from the box's own loop, finds it and presses Escape.
    QTimer::singleShot(0, [&] {
        CSkinnedAboutWnd* about = nullptr;
        ASSERT_TRUE(kx::test::waitFor([&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isVisible())
                    continue;
                // The top-level widget is only the Qt side of the window; its handle leads to the
                // window object, whose type identifies the About box.
                if (auto* widget = dynamic_cast<CMessageWidget*>(window))
                    if (auto* shown =
                            dynamic_cast<CSkinnedAboutWnd*>(CWnd::FromHandle(widget->GetWindow())))
                        about = shown;
            }
            return about != nullptr;
        }));
        bShown = true;
        // Posted, not sent, so the box handles the key after this lambda has returned.
        about->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    });
    ::SendMessage(panel().GetSafeHwnd(), WM_COMMAND, ID_APP_ABOUT, 0);
    // An ASSERT that fails in the lambda leaves only the lambda, so the flag tells whether it got
    // as far as finding the box.
    EXPECT_TRUE(bShown);

    // The tutorial program runs in its directory.
    const QString marker = m_dirs.Path("tutorial-ran");
    const QString script = m_dirs.Path("tutorial.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The marker is named without a path, so it turns up where the test looks only if the program
    // was started in the TutorialPath directory.
    file.write("#!/bin/sh\ntouch tutorial-ran\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "TutorialPath",
                                             m_dirs.Path("").toStdString()));
    ASSERT_TRUE(
        kxhelpSetRegistryLocalString("\\ControlPanel", "TutorialEXE", script.toStdString()));
    ::SendMessage(panel().GetSafeHwnd(), WM_COMMAND, ID_PANEL_TUTORIAL, 0);
    EXPECT_TRUE(kx::test::waitFor([&] { return QFile::exists(marker); }));
}

TEST_F(PanelWiringTest, ABusyLineIsRedialledOnTheCallHandlersClock)
{
    Start([] {
        const std::string configuration = kxhelpGetCurrentConfigurationName();
        ASSERT_TRUE(kxhelpSetConfigInt(configuration, "PersistentDialRetries", 3));
        ASSERT_TRUE(kxhelpSetConfigInt(configuration, "PersistentDialInterval", 1));
    });
    auto line = m_app.GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    const QString socket = line.value()->socketPath();
    CMsgAddress address;
    address.m_strAddress = "5550100";
    // No number is typed in this test: the digits the far end receives come from this address.
    panel().SetRedialAddress(address);

    FarEndScript busy;
    busy.m_role = FarEndScript::Role::Answer;
    busy.m_bBusy = true;
    CFarEndSession first(busy);
    ASSERT_TRUE(first.start(socket).ok());
    // The call is placed only once the far end is waiting, so that it meets the busy answer.
    ASSERT_TRUE(kx::test::waitFor([&] { return line.value()->isFarEndWaiting(); }));
    ::SendMessage(panel().GetSafeHwnd(), WM_COMMAND, 5019, 0);
    ASSERT_TRUE(kx::test::waitFor([&] { return first.isFinished(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(kx::test::waitFor([&] { return panel().IsPersistentDialActive() != FALSE; }));

    // The second far end takes the same socket after the first has finished, so the redial finds a
    // line that answers. No further command is sent; a number arriving here can only come from the
    // automatic redial.
    FarEndScript answer;
    answer.m_role = FarEndScript::Role::Answer;
    answer.m_steps = {{FarEndStep::Kind::Listen, {}, 200, false}};
    CFarEndSession second(answer);
    ASSERT_TRUE(second.start(socket).ok());
    // The countdown runs on the call handler's one-second clock, then the redial goes out.
    ASSERT_TRUE(kx::test::waitFor([&] { return !second.dialledNumber().isEmpty(); },
                                  std::chrono::seconds(30)));
    // The digits are searched for within the dialled string, so a prefix added in dialling would
    // not fail the test.
    EXPECT_NE(second.dialledNumber().toStdString().find("5550100"), std::string::npos);
}
