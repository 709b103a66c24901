// The whole program in this process on a configuration of its own: the first start shows the
// setup wizard over the phone panel once the message loop runs, the user finishes or cancels it
// there, and a later start on the same configuration shows no wizard. With an OEM phone device
// installed that first start is in phone mode.
#include "panel/CControlPanel.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineProvider.h"
#include "platform/tapi/ui/CDialingPropertiesDlg.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CPropertyPage.h"
#include "platform/win/ui/CPropertySheet.h"
#include "platform/win/ui/PopupWindows.h"
#include "resources/module/SetupIds.h"
#include "resources/module/TelephonyIds.h"
#include "settings/CKxWizardPage.h"
#include "store/CMailboxIndex.h"
#include "tests/app/WholeProgramFixture.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using kx::test::waitFor;
using namespace std::chrono_literals;

template <class Window> Window* ShownPopup()
{
    for (CWidgetWnd* popup : kx::VisiblePopups(nullptr))
        if (auto* window = dynamic_cast<Window*>(popup))
            return window;
    return nullptr;
}

void Click(QWidget* button)
{
    auto* clickable = qobject_cast<QAbstractButton*>(button);
    ASSERT_NE(clickable, nullptr);
    clickable->click();
}

// What the user does, one step at each turn of whichever event loop runs: the wizard's sheet and
// the dialogs it opens are modal, so their own loops turn it.
class SetupUser
{
public:
    enum class Ending
    {
        Finish,
        Cancel
    };

    explicit SetupUser(Ending ending) : m_ending(ending)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Act(); });
        m_timer.start();
    }

    // The sheet as it first showed: its window, and whether it was a visible top-level widget
    // owned by the phone panel, on its introduction.
    struct FirstSight
    {
        bool bTopLevel = false;
        bool bVisible = false;
        HWND owner{};
        WORD page = 0;
    };

    // Called on each page the user meets, before acting on it.
    std::function<void(CPropertySheet&, int nMove)> m_look;

    int m_nSheetsSeen = 0;
    std::optional<FirstSight> m_first;
    bool m_bDone = false;
    bool m_bAnsweredDialingProperties = false;

private:
    void Act()
    {
        if (auto* dialing = ShownPopup<CDialingPropertiesDlg>()) {
            // The first run insists on an area code for the dialling location.
            dialing->SetDlgItemText(IDC_DP_AREA, "425");
            m_bAnsweredDialingProperties = true;
            Click(dialing->GetDlgItem(IDOK));
            return;
        }
        CPropertySheet* sheet = ShownPopup<CPropertySheet>();
        if (!sheet || !dynamic_cast<CKxWizardPage*>(sheet->GetActivePage()))
            return;
        if (sheet != m_pSheet) {
            m_pSheet = sheet;
            ++m_nSheetsSeen;
            QWidget* widget = sheet->GetWidget();
            m_first =
                FirstSight{QApplication::topLevelWidgets().contains(widget), widget->isVisible(),
                           sheet->GetParent(), sheet->GetActivePage()->GetTemplateId()};
        }
        if (m_bDone || ++m_nMoves > 60) {
            // A sheet that shows again, or a walk that never ends, is closed unasked.
            sheet->EndDialog(IDCANCEL);
            return;
        }
        if (m_look)
            m_look(*sheet, m_nMoves);
        CPropertyPage& page = *sheet->GetActivePage();
        if (m_ending == Ending::Cancel) {
            m_bDone = true;
            Click(sheet->GetDlgItem(IDCANCEL));
            return;
        }
        if (QWidget* finish = sheet->GetDlgItem(ID_WIZFINISH); finish && finish->isVisible()) {
            // Enter on the last page is its Finish.
            m_bDone = true;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(sheet->GetWidget(), &enter);
            return;
        }
        if (page.GetTemplateId() == IDD_WIZ_SYSNAME)
            page.SetDlgItemText(IDC_WIZ_SYSNAME, "Front Desk");
        if (page.GetTemplateId() == IDD_WIZ_TELDEVICE)
            if (auto* lines = qobject_cast<QComboBox*>(page.GetDlgItem(IDC_WIZ_LINES)))
                lines->setCurrentIndex(lines->findText(kDefaultLineName));
        if (page.GetTemplateId() == IDD_WIZ_DIALING)
            page.SetDlgItemText(IDC_WIZ_LOCAL_NUMBER, "5550100");
        Click(sheet->GetDlgItem(ID_WIZNEXT));
    }

    Ending m_ending;
    QTimer m_timer;
    CPropertySheet* m_pSheet = nullptr;
    int m_nMoves = 0;
};

class FirstRunSetupTest : public ::testing::Test
{
protected:
    // Starts the program and lets the messages that start-up posted run; the user answers
    // whatever shows meanwhile.
    static void StartAndSettle(WholeProgram& program)
    {
        program.Start(WholeProgram::SetupWizard::Shown);
        bool bSettled = false;
        kx::PostTask([&] { bSettled = true; });
        ASSERT_TRUE(waitFor([&] { return bSettled && !ShownPopup<CPropertySheet>(); }, 30s));
    }

    // The user met the wizard once, on its introduction, as a visible top-level window over the
    // program's panel.
    static void ExpectWizardShownOnce(const SetupUser& user, WholeProgram& program)
    {
        ASSERT_TRUE(user.m_first.has_value()) << "no setup wizard on the first start";
        EXPECT_EQ(user.m_nSheetsSeen, 1);
        EXPECT_TRUE(user.m_first->bTopLevel);
        EXPECT_TRUE(user.m_first->bVisible);
        EXPECT_EQ(user.m_first->owner, program.m_parts.GetPanel()->GetSafeHwnd());
        EXPECT_EQ(user.m_first->page, IDD_WIZ_INTRO);
    }

    static std::optional<DWORD> AutoRun()
    {
        return kxhelpGetRegistryLocalDWord("\\ControlPanel", "AutoRunSetupWizard");
    }

    static std::string Configured(const char* value)
    {
        return kxhelpGetConfigString(kxhelpGetCurrentConfigurationName(), value, "");
    }

    // The first start on the fresh configuration, the user ending its wizard; `check` runs
    // while the program still runs.
    void FirstStart(SetupUser::Ending ending, const std::function<void(WholeProgram&)>& check)
    {
        ASSERT_TRUE(m_dirs.IsReady());
        SetupUser user(ending);
        WholeProgram first;
        StartAndSettle(first);
        ExpectWizardShownOnce(user, first);
        // Shown once: start-up marks the setup as done whatever the user did with it.
        EXPECT_EQ(AutoRun(), 0u);
        check(first);
    }

    // A later start on the same configuration shows no wizard.
    void ExpectNoWizardOnTheNextStart()
    {
        SetupUser user(SetupUser::Ending::Cancel);
        WholeProgram next;
        StartAndSettle(next);
        EXPECT_EQ(user.m_nSheetsSeen, 0);
        EXPECT_EQ(AutoRun(), 0u);
    }

    TestIsolation m_dirs{TestIsolation::DataDirectory::Absent};
    CScriptedMessageBoxes m_boxes;
};

} // namespace

TEST_F(FirstRunSetupTest, FinishingTheWizardOfTheFirstStartAppliesItsChoices)
{
    FirstStart(SetupUser::Ending::Finish, [this](WholeProgram& first) {
        EXPECT_EQ(Configured("LocalSystemName"), "Front Desk");
        EXPECT_EQ(Configured("TapiLineName"), kDefaultLineName);
        EXPECT_EQ(kxhelpGetConfigLineString(kxhelpGetCurrentConfigurationName(), 1,
                                            "LocalPhoneNumber", ""),
                  "5550100");
        // The panel still stands, with the one mailbox of the first run.
        EXPECT_TRUE(dynamic_cast<CControlPanel&>(*first.m_parts.GetPanel()).IsWindowVisible());
        EXPECT_EQ(first.m_app.GetMailboxIndex()->GetCount(), 1);
        EXPECT_TRUE(m_boxes.Shown().empty());
    });
    ExpectNoWizardOnTheNextStart();
    EXPECT_EQ(Configured("LocalSystemName"), "Front Desk");
}

TEST_F(FirstRunSetupTest, ACancelledWizardWritesNothingButTheLineAndIsNotShownAgain)
{
    FirstStart(SetupUser::Ending::Cancel, [this](WholeProgram&) {
        // The wizard asked whether to leave it, and the box's default answer, Yes, left it.
        EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_WIZ_CANCEL_QUERY});
        EXPECT_EQ(Configured("LocalSystemName"), "");
        // Without a line configured the first one the system supports is taken.
        EXPECT_EQ(Configured("TapiLineName"), kDefaultLineName);
    });
    ExpectNoWizardOnTheNextStart();
}

// Not part of the suite: writes the screen at each page of the first start's wizard, over the
// panel, for a person to look at (--gtest_also_run_disabled_tests under a display server,
// KX_SCREENSHOT_DIR naming the folder).
TEST_F(FirstRunSetupTest, DISABLED_SaveScreenshots)
{
    const QByteArray out = qgetenv("KX_SCREENSHOT_DIR");
    const QString folder = QString::fromUtf8(out.isEmpty() ? "." : out);
    SetupUser user(SetupUser::Ending::Finish);
    user.m_look = [&](CPropertySheet& sheet, int nMove) {
        // Let the page paint before the picture is taken.
        waitFor([] { return false; }, 100ms);
        sheet.GetWidget()->screen()->grabWindow(0).save(
            QStringLiteral("%1/first-run-%2-%3.png")
                .arg(folder)
                .arg(nMove, 2, 10, QChar('0'))
                .arg(sheet.GetActivePage()->GetTemplateId()));
    };
    WholeProgram first;
    StartAndSettle(first);
}

TEST_F(FirstRunSetupTest, AnOemDevicesFirstStartIsInPhoneModeWhateverTheCommandLineSays)
{
    ASSERT_TRUE(m_dirs.IsReady());
    ASSERT_TRUE(kxhelpSetRegistryString(
        HKEY_LOCAL_MACHINE, "SOFTWARE\\Marbek Corporation\\Marbek Kexora\\QX_Keyboard_Module",
        "Port", "1"));
    struct Seen
    {
        int nStartMode;
        int nWizards;
    };
    const auto startInAnsweringMode = [] {
        SetupUser user(SetupUser::Ending::Cancel);
        WholeProgram program;
        program.m_app.SetCommandLine("/gotam");
        StartAndSettle(program);
        return Seen{program.m_app.GetStartMode(), user.m_nSheetsSeen};
    };
    const Seen first = startInAnsweringMode();
    EXPECT_EQ(first.nStartMode, 0);
    EXPECT_EQ(first.nWizards, 1);
    // Once the setup has run, the command line has its say.
    const Seen second = startInAnsweringMode();
    EXPECT_EQ(second.nStartMode, 1);
    EXPECT_EQ(second.nWizards, 0);
}
