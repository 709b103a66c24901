// The whole program in this process, as start-up wires it: its call log is the application's,
// and calling back an entry of it runs the dial dialog, preset with the entry's number, and
// places the call through the panel, logged with the entry's name. The panel's call-log key
// shows the log's window, and the panel's close closes that window first.
#include "app/CKexApp.h"
#include "app/main/CKexAppParts.h"
#include "calls/CCallHandler.h"
#include "calls/CCallState.h"
#include "platform/calllog/CCallLog.h"
#include "platform/calllog/ui/CCallLogWnd.h"
#include "platform/line/CLineProvider.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/PopupWindows.h"
#include "resources/module/CallLogIds.h"
#include "resources/module/DialogIds.h"
#include "resources/module/PanelCommandIds.h"
#include "tests/app/WholeProgramFixture.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/WaitFor.h"
#include "tools/kexora-line/CFarEndSession.h"
#include "windows/CDialDlg.h"

#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Starts the whole program for each test and supplies what the tests share: a way to answer the
// modal dial dialog, a short form for log entries and the socket of the default line.
class CallLogDialTest : public WholeProgramFixture
{
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        // The pointer is static and would carry over into the next test, so it is cleared before
        // the program is taken down.
        CDialDlg::s_pDialParent = nullptr;
        WholeProgramFixture::TearDown();
    }

    // Answers the dial dialog from inside its loop as soon as it shows.
    static void whenDialDialogShows(std::function<void(CDialDlg&)> answer)
    {
        // Dial does not return while its dialog is open, so the answer has to come from the event
        // loop. A timer with interval 0 fires on each pass of that loop, the dialog's own
        // included, and looks through the visible popups. Arm it before the call that opens the
        // dialog.
        auto* timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
            for (CWidgetWnd* popup : kx::VisiblePopups(nullptr)) {
                if (auto* dialog = dynamic_cast<CDialDlg*>(popup)) {
                    // Stopped before the answer runs, because the answer may run events itself and
                    // would then be called a second time. The timer is deleted later since this
                    // code is running in its own signal.
                    timer->stop();
                    timer->deleteLater();
                    answer(*dialog);
                    return;
                }
            }
        });
        timer->start();
    }
    // Fills in the number and the name; tests set the other members they need afterwards.
    static CLOGINFO entry(const char* number, const char* name)
    {
        CLOGINFO info;
        std::strcpy(info.szNumber, number);
        std::strcpy(info.szName, name);
        return info;
    }
    // The address a far-end session connects to in order to play the other side of a call on the
    // default line.
    QString socketPath() const
    {
        return m_app.GetMediaApp()
            ->GetLineProvider()
            ->virtualLine(kDefaultLineName)
            .value()
            ->socketPath();
    }
};

} // namespace

// Follows one call-back from the entry through the dialog to the far end and back into the log.
// The far end has to be waiting on the line before the call is placed, so the test checks for that
// first.
TEST_F(CallLogDialTest, CallingBackAnEntryDialsItsNumberAndLogsItsName)
{
    CCallLog* log = m_app.GetCallLog();
    ASSERT_NE(log, nullptr);
    // With no entry there is nothing to call back, and Dial says so by its result.
    EXPECT_FALSE(log->Dial(nullptr));

    FarEndScript script;
    script.m_role = FarEndScript::Role::Answer;
    script.m_steps = {{FarEndStep::Kind::Listen, {}, 1000, false}};
    CFarEndSession far(script);
    ASSERT_TRUE(far.start(socketPath()).ok());
    auto line = m_app.GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    ASSERT_TRUE(kx::test::waitFor([&] { return line.value()->isFarEndWaiting(); }));

    QString preset;
    BOOL secondDial = FALSE;
    whenDialDialogShows([&](CDialDlg& dialog) {
        preset = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_DIAL_NUMBER))->text();
        // A second call-back while the dialog is open opens no second one.
        const CLOGINFO other = entry("5550199", "Other");
        // The nested call reports success although it opens nothing. Its number must not reach the
        // line, which is checked below by looking for 5550199 in the dialled digits.
        secondDial = log->Dial(&other);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    const CLOGINFO chosen = entry("5550188", "Bureau");
    // Returns after the dialog has been answered, so preset and secondDial are filled when the
    // next lines read them.
    EXPECT_TRUE(log->Dial(&chosen));
    EXPECT_EQ(preset, "5550188");
    EXPECT_TRUE(secondDial);
    EXPECT_EQ(CDialDlg::s_pDialParent, nullptr);

    ASSERT_TRUE(kx::test::waitFor([&] { return far.isFinished(); }, 30s));
    EXPECT_EQ(far.dialledNumber().toStdString().find("5550199"), std::string::npos);
    // Looked for as a part of the dialled digits, so this does not depend on what else may be
    // dialled around the number.
    EXPECT_NE(far.dialledNumber().toStdString().find("5550188"), std::string::npos)
        << far.dialledNumber().toStdString();
    // The far end can finish before the log entry is closed. The log is read afresh on each try
    // until its newest entry has an end time; a failed or empty view just means another try.
    ASSERT_TRUE(kx::test::waitFor([&] {
        auto view = log->View();
        return view && !view.value().empty() && view.value().front().info.tEnd != 0;
    }));
    const CLOGINFO logged = log->View().value().front().info;
    EXPECT_EQ(logged.dwDirection, kCallOutgoing);
    EXPECT_EQ(logged.dwResult, crCompleted);
    EXPECT_EQ(std::string(logged.szName), "Bureau");
    EXPECT_NE(std::string(logged.szNumber).find("5550188"), std::string::npos) << logged.szNumber;
}

// Puts the call handler into three busy states in turn and checks that Dial refuses with the
// matching message. It then frees the line and checks that the same entry opens the dialog.
TEST_F(CallLogDialTest, NoCallBackDuringAFaxOrAPagerCall)
{
    auto* handler = dynamic_cast<CCallHandler*>(m_parts.GetCallHandler());
    ASSERT_NE(handler, nullptr);
    const CLOGINFO chosen = entry("5550188", "Bureau");
    bool dialogShown = false;
    // Armed once for the whole test. It goes on looking through the refused calls and cancels the
    // dialog of the last one.
    whenDialDialogShows([&](CDialDlg& dialog) {
        dialogShown = true;
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    for (const auto& [state, text] : {std::pair{CH_STATE_RECEIVE_FAX, IDS_PANEL_BUSY_FAXING},
                                      std::pair{CH_STATE_SEND_FAX, IDS_PANEL_BUSY_FAXING},
                                      std::pair{CH_STATE_SEND_PAGER, IDS_PANEL_BUSY_PAGING}}) {
        SCOPED_TRACE(state);
        // A state that keeps the call handler there, as a running fax or pager call does.
        handler->InstallState(state, std::make_unique<CCallState>());
        handler->SwitchStates(state);
        handler->PerformStateTransition();
        ASSERT_TRUE(handler->IsCurrentState(state));
        // A new set of boxes per state, so the ids compared below belong to this refusal alone and
        // must be exactly one.
        CScriptedMessageBoxes boxes;
        EXPECT_FALSE(m_app.GetCallLog()->Dial(&chosen));
        EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{static_cast<UINT>(text)});
    }
    // The handler is still in the pager state of the last pass. It has to be waiting for a call
    // again, or the next Dial would be refused as well.
    handler->SwitchStates(CH_STATE_WAITING_FOR_CALL);
    handler->PerformStateTransition();
    // The dialog only opens once the line is free again.
    EXPECT_TRUE(m_app.GetCallLog()->Dial(&chosen));
    // Dial gave TRUE although the dialog was cancelled, so its result does not tell whether a call
    // was placed.
    EXPECT_TRUE(dialogShown);
}

namespace {

// Logs a finished call (and its activity, when one is given) as the call-log lines do.
void logCall(CCallLog& log, CLOGINFO info, DWORD activity = 0, DWORD activityResult = 0)
{
    // The call goes in first without an activity. The parameter is a copy, so the bit added below
    // does not reach the caller's entry.
    ASSERT_TRUE(log.Update(info).ok());
    if (activity != 0) {
        info.dwActivities |= activity;
        CLOGACTIVITYINFO record{activity,        info.tStart,    info.tEnd,
                                info.dwDuration, activityResult, 0};
        // Logs the same call again with its activity attached. This must update the entry and not
        // add one: the test below makes seven updates for four calls and expects four rows.
        ASSERT_TRUE(log.Update(info, &record).ok());
    }
}

} // namespace

// Logs four calls, opens the log's window from the panel and checks the rows, the state of the
// Call Back button, a call-back from a row and the order of closing.
TEST_F(CallLogDialTest, TheCallLogKeyShowsTheLogAndThePanelsCloseClosesItFirst)
{
    CCallLog& log = *m_app.GetCallLog();
    CLOGINFO in = entry("+1 (206) 5550100", "Ada Lovelace");
    in.dwDirection = kCallIncoming;
    in.dwResult = crAnswered;
    in.tStart = 1797670000;
    in.tEnd = in.tStart + 75;
    // Shown as minutes and seconds: 75 seconds are "1:15".
    in.dwDuration = 75;
    logCall(log, in, 0x04);
    CLOGINFO out = entry("5550123", "Bureau");
    out.dwResult = crBusy;
    out.tStart = out.tEnd = 1797673600;
    // The failed result adds "(failed)" to the activity's text. The direction was left as entry()
    // gives it and is expected as "Outgoing"; the untouched duration shows as "0:00".
    logCall(log, out, 0x02, 1);
    CLOGINFO missed = entry("", "");
    missed.dwDirection = kCallIncoming;
    missed.dwResult = crNotAnswered;
    missed.tStart = out.tStart + 3600;
    missed.tEnd = missed.tStart + 3725;
    // From an hour upwards the hours come in front: 3725 = 3600 + 2 * 60 + 5 gives "1:02:05".
    missed.dwDuration = 3725;
    logCall(log, missed);
    // A caller who left only silence: answered, and no message.
    CLOGINFO silent = entry("5550111", "");
    silent.dwDirection = kCallIncoming;
    silent.dwResult = crAnswered;
    // The earliest start of the four, although this call is logged last. It is expected in the
    // bottom row, so the order has to come from the start times and not from the order of logging.
    silent.tStart = in.tStart - 3600;
    silent.tEnd = silent.tStart + 20;
    silent.dwDuration = 20;
    logCall(log, silent, 0x08, arNothingKept);

    CWnd* panel = m_parts.GetPanel();
    ASSERT_NE(panel, nullptr);
    // SendMessage returns after the command has been handled, so the window can be looked up at
    // once.
    panel->SendMessage(WM_COMMAND, 5068, 0);
    auto* window = dynamic_cast<CCallLogWnd*>(log.GetWindow());
    ASSERT_NE(window, nullptr);
    auto* list = qobject_cast<QTreeWidget*>(window->GetDlgItem(IDC_CALLLOG_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // Starts at column 1 to leave out the time, whose text depends on the locale.
    const auto row = [&](int n) {
        QStringList texts;
        for (int column = 1; column < list->columnCount(); ++column)
            texts << list->topLevelItem(n)->text(column);
        return texts;
    };
    // Newest first; the time column is the locale's.
    EXPECT_EQ(row(0), (QStringList{"Incoming, missed", "", "", "1:02:05", ""}));
    EXPECT_EQ(row(1),
              (QStringList{"Outgoing, busy", "5550123", "Bureau", "0:00", "Fax sent (failed)"}));
    EXPECT_EQ(row(2), (QStringList{"Incoming", "+1 (206) 5550100", "Ada Lovelace", "1:15",
                                   "Fax received"}));
    EXPECT_EQ(row(3), (QStringList{"Incoming", "5550111", "", "0:20", "No message left"}));
    QWidget* callBack = window->GetDlgItem(IDC_CALLLOG_DIAL);
    EXPECT_FALSE(callBack->isEnabled()) << "nothing chosen";
    // Row 0 is the missed call without a number: a selection alone does not enable the button.
    list->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(callBack->isEnabled()) << "no number to call back";

    // Call Back on an entry runs the dial dialog with its number.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    ASSERT_TRUE(callBack->isEnabled());
    QString preset;
    whenDialDialogShows([&](CDialDlg& dialog) {
        preset = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_DIAL_NUMBER))->text();
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // Comes back once the dialog has been cancelled, so preset can be compared directly
    // afterwards.
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CALLLOG_DIAL, BN_CLICKED), 0);
    EXPECT_EQ(preset, "5550123");

    // The picture is saved on request only; with the variable unset or empty nothing is written.
    const QByteArray shots = qgetenv("KX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        window->GetWidget()->grab().save(QString::fromUtf8(shots) + "/calllog.png");

    // Closing the panel closes the log's window first.
    panel->SendMessage(WM_CLOSE, 0, 0);
    // The window need not be gone when the panel's close message returns, so the test waits for
    // the log to let go of it.
    ASSERT_TRUE(kx::test::waitFor([&] { return log.GetWindow() == nullptr; }));
    EXPECT_FALSE(window->IsWindowVisible());
}
