// The whole program in this process, as start-up wires it: its call log is the application's,
// and calling back an entry of it runs the dial dialog, preset with the entry's number, and
// places the call through the panel, logged with the entry's name.
#include "app/CKexApp.h"
#include "app/main/CKexAppParts.h"
#include "platform/calllog/CCallLog.h"
#include "platform/line/CLineProvider.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/PopupWindows.h"
#include "resources/module/DialogIds.h"
#include "tests/support/WaitFor.h"
#include "tools/kexora-line/CFarEndSession.h"
#include "uisupport/CScriptedMessageBoxes.h"
#include "windows/CDialDlg.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class CallLogDialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("KEXORA_DATA_DIR", m_dir.filePath("data").toUtf8());
        qputenv("KEXORA_CONFIG_DIR", m_dir.filePath("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath("run").toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("run")));
        m_app.SetParts(&m_parts);
        ASSERT_TRUE(m_app.InitInstance().ok());
        // The first run's setup wizard is not what these tests are about.
        m_app.SetSetupWizard({});
    }
    void TearDown() override
    {
        CDialDlg::s_pDialParent = nullptr;
        m_app.ExitInstance();
    }

    // Answers the dial dialog from inside its loop as soon as it shows.
    static void whenDialDialogShows(std::function<void(CDialDlg&)> answer)
    {
        auto* timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
            for (CWidgetWnd* popup : kx::VisiblePopups(nullptr)) {
                if (auto* dialog = dynamic_cast<CDialDlg*>(popup)) {
                    timer->stop();
                    timer->deleteLater();
                    answer(*dialog);
                    return;
                }
            }
        });
        timer->start();
    }
    static CLOGINFO entry(const char* number, const char* name)
    {
        CLOGINFO info;
        std::strcpy(info.szNumber, number);
        std::strcpy(info.szName, name);
        return info;
    }
    QString socketPath() const
    {
        return m_app.GetMediaApp()->GetLineProvider()->line(kDefaultLineName).value()->socketPath();
    }

    QTemporaryDir m_dir;
    CScriptedMessageBoxes m_boxes;
    CKexApp m_app;
    CKexAppParts m_parts{m_app};
};

} // namespace

TEST_F(CallLogDialTest, CallingBackAnEntryDialsItsNumberAndLogsItsName)
{
    CCallLog* log = m_app.GetCallLog();
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(log->Dial(nullptr));

    FarEndScript script;
    script.m_role = FarEndScript::Role::Answer;
    script.m_steps = {{FarEndStep::Kind::Listen, {}, 1000, false}};
    CFarEndSession far(script);
    ASSERT_TRUE(far.start(socketPath()).ok());
    auto line = m_app.GetMediaApp()->GetLineProvider()->line(kDefaultLineName);
    ASSERT_TRUE(kx::test::waitFor([&] { return line.value()->isFarEndWaiting(); }));

    QString preset;
    BOOL secondDial = FALSE;
    whenDialDialogShows([&](CDialDlg& dialog) {
        preset = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_DIAL_NUMBER))->text();
        // A second call-back while the dialog is open opens no second one.
        const CLOGINFO other = entry("5550199", "Other");
        secondDial = log->Dial(&other);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    const CLOGINFO chosen = entry("5550188", "Bureau");
    EXPECT_TRUE(log->Dial(&chosen));
    EXPECT_EQ(preset, "5550188");
    EXPECT_TRUE(secondDial);
    EXPECT_EQ(CDialDlg::s_pDialParent, nullptr);

    ASSERT_TRUE(kx::test::waitFor([&] { return far.isFinished(); }, 30s));
    EXPECT_EQ(far.dialledNumber().toStdString().find("5550199"), std::string::npos);
    EXPECT_NE(far.dialledNumber().toStdString().find("5550188"), std::string::npos)
        << far.dialledNumber().toStdString();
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
