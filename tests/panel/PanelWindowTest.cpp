// The panel as a desktop window: closing with its questions and pop-up pass, session end and
// power, the caption and system box, window commands, help, dropped files and automatic redial.
#include "PanelCommandsFixture.h"
#include "app/CKexStoreUser.h"
#include "panel/CPanelCallKeys.h"
#include "panel/CPersistentDialSettingsDlg.h"
#include "panel/CPersistentDialStatusDlg.h"
#include "platform/faxutil/FaxUtilRecords.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDialog.h"
#include "platform/win/ui/CMenu.h"
#include "platform/win/ui/MessageBeep.h"
#include "platform/win/ui/WindowCommands.h"
#include "resources/module/PanelWindowIds.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "tests/support/PopupMenuUser.h"
#include "tests/support/PrintJobs.h"
#include "tests/support/WaitFor.h"
#include "uisupport/CContextHelp.h"
#include "uisupport/CHelpWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QWhatsThis>
#include <gtest/gtest.h>

namespace kx::test {
namespace {

class PanelWindow : public PanelCommandsFixture
{
protected:
    HWND Panel() const { return m_panel->GetSafeHwnd(); }
    bool PanelGone() const { return !::IsWindow(Panel()); }
    void Close()
    {
        ::PostMessage(Panel(), WM_CLOSE, 0, 0);
        // Every attempt that posts WM_CLOSE again runs too.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(PanelWindow, CloseAsksAndRefusesInOrderAndARefusalStopsNothing)
{
    const struct
    {
        int state;
        int printJobs;
        BOOL answersCalls;
        int operationMode;
        bool visible;
        std::vector<int> answers;
        std::vector<UINT> asked;
        std::vector<std::string> stopped;
        bool closed;
    } cases[] = {
        // The fax question comes first; No leaves the fax running.
        {CH_STATE_RECEIVE_FAX, 0, TRUE, 2, true, {IDNO}, {IDS_CLOSE_STOP_FAX}, {}, false},
        // Yes to it, then No to the close question: the fax still runs.
        {CH_STATE_RECEIVE_FAX,
         0,
         TRUE,
         2,
         true,
         {IDYES, IDNO},
         {IDS_CLOSE_STOP_FAX, IDS_CLOSE_ANSWERING_ON},
         {},
         false},
        // A call: its question, then the close question.
        {CH_STATE_HANDS_FREE,
         0,
         TRUE,
         2,
         true,
         {IDYES, IDNO},
         {IDS_CLOSE_HANG_UP, IDS_CLOSE_ANSWERING_ON},
         {},
         false},
        // "OperationMode" 3: answering is off whatever the skin says.
        {CH_STATE_SEND_FAX,
         0,
         TRUE,
         3,
         true,
         {IDYES, IDYES},
         {IDS_CLOSE_STOP_FAX, IDS_CLOSE_ANSWERING_OFF},
         // The last pass ends the video mode of the call handler too.
         {"StopFaxing", "GoHangup 0", "GoVideoPhone 0"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.state << " " << c.printJobs << " " << c.answers.size());
        // Each case a fresh panel: the close question is asked once per process otherwise.
        ASSERT_TRUE(kxhelpSetConfigInt(kxhelpGetCurrentConfigurationName(), "OperationMode",
                                       c.operationMode));
        m_calls.state = c.state;
        m_calls.log.clear();
        m_panel->ShowWindow(c.visible ? SW_SHOW : SW_HIDE);
        const std::size_t before = m_boxes.Shown().size();
        for (int answer : c.answers)
            m_boxes.Answer({answer});
        Close();
        const std::vector<UINT> shown = m_boxes.ShownIds();
        const std::vector<UINT> asked(shown.begin() + static_cast<std::ptrdiff_t>(before),
                                      shown.end());
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(m_calls.log, c.stopped);
        EXPECT_EQ(PanelGone(), c.closed);
    }
}

int holdPrintJob(FAX_DRIVER_REQUEST* request)
{
    static int context = 0;
    if (request->dwRequest == kFaxJobBegin) {
        request->pContext = &context;
        return kFaxAnswerBegun;
    }
    return 0;
}

TEST_F(PanelWindow, APrintJobOnItsWayRefusesTheCloseAndStopsNothing)
{
    m_app->GetFaxPrinter().SetFaxDriverCallback(&holdPrintJob);
    ASSERT_TRUE(m_app->GetFaxPrinter().RegisterFaxDriverClient());
    // A job that the fax printer's intake handed over and that has not ended.
    ASSERT_TRUE(HandOverBlankPrintJob("letter"));
    ASSERT_TRUE(m_app->IsFaxPrinterBusy());

    m_calls.state = CH_STATE_HANDS_FREE;
    m_panel->ShowWindow(SW_SHOW);
    // Even after Yes to the call's question: the call goes on.
    m_boxes.Answer({IDYES});
    Close();
    EXPECT_EQ(m_boxes.ShownIds(), (std::vector<UINT>{IDS_CLOSE_HANG_UP, IDS_CLOSE_PRINT_JOB}));
    EXPECT_TRUE(m_calls.log.empty());
    EXPECT_FALSE(PanelGone());
    m_app->UninstallFaxDriver();
}

TEST_F(PanelWindow, AHiddenPanelClosesWithoutTheQuestion)
{
    m_panel->ShowWindow(SW_HIDE);
    Close();
    EXPECT_TRUE(PanelGone());
    EXPECT_TRUE(m_boxes.Shown().empty());
}

// A pop-up whose Cancel does nothing: it survives every cancel.
class CStubbornDialog : public CDialog
{
public:
    CStubbornDialog() : CDialog(IDD_REDIAL_SETTINGS) {}

protected:
    void OnCancel() override { ++m_nCancels; }

public:
    int m_nCancels = 0;
};

// A pop-up without Cancel that refuses WM_CLOSE.
class CRefusingWindow : public CWidgetWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE)
            return 0;
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(PanelWindow, ThePopUpPassCancelsClosesAndShowsWhatStays)
{
    m_panel->ShowWindow(SW_SHOW);
    m_boxes.Answer({IDYES});
    // One cancelled, one that survives two attempts.
    CPersistentDialSettingsDlg cancelled(nullptr, m_app->GetSettings());
    ASSERT_TRUE(cancelled.Create());
    cancelled.ShowWindow(SW_SHOW);
    CStubbornDialog stubborn;
    ASSERT_TRUE(stubborn.Create());
    stubborn.ShowWindow(SW_SHOW);
    const int beeps = MessageBeepCount();
    ::PostMessage(Panel(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitFor([&] { return MessageBeepCount() > beeps; }));
    EXPECT_FALSE(cancelled.IsWindowVisible());
    EXPECT_GE(stubborn.m_nCancels, 2);
    EXPECT_TRUE(stubborn.IsWindowVisible());
    EXPECT_FALSE(PanelGone());

    // A window that refuses WM_CLOSE is shown with a beep at once.
    stubborn.DestroyWindow();
    CRefusingWindow refusing;
    ASSERT_TRUE(refusing.CreateVisible(std::make_unique<QWidget>(), "Refusing"));
    refusing.ShowWindow(SW_SHOW);
    const int before = MessageBeepCount();
    Close();
    EXPECT_EQ(MessageBeepCount(), before + 1);
    EXPECT_FALSE(PanelGone());

    // With every pop-up gone the panel closes and saves.
    refusing.DestroyWindow();
    Close();
    EXPECT_TRUE(PanelGone());
    EXPECT_TRUE(PanelString("Window Position"));
}

TEST_F(PanelWindow, SessionEndStopsTheCallAndWritesTheRunOnceEntryUnlessForbidden)
{
    const QString entry = QString::fromStdString(kxhelpRunOnceFile(
        CResourceModuleStack::Process().Current().LoadString(0xE000).value_or("")));
    m_calls.state = CH_STATE_HANDS_FREE;
    m_boxes.Answer({IDNO});
    EXPECT_EQ(SendMessage(Panel(), WM_QUERYENDSESSION, 0, 0), FALSE);
    EXPECT_EQ(m_boxes.ShownIds().back(), UINT(IDS_CLOSE_HANG_UP));
    SendMessage(Panel(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(m_calls.log, (std::vector<std::string>{"GoHangup 0", "GoVideoPhone 0"}));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Exec=\"")) << text.constData();
    EXPECT_TRUE(text.contains("\" \"-NOSPLASH\"")) << text.constData();
    // The next start removes it.
    EXPECT_TRUE(kxhelpRemoveRunOnce(
        CResourceModuleStack::Process().Current().LoadString(0xE000).value_or("")));
    EXPECT_FALSE(QFile::exists(entry));
    const BYTE zero[4] = {0, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("", "AllowRunOnce", zero));
    SendMessage(Panel(), WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(PanelWindow, PowerBroadcastsFollowTheTable)
{
    const auto power = [&](WPARAM event, LPARAM data = 0) {
        return SendMessage(Panel(), WM_POWERBROADCAST, event, data);
    };
    m_calls.state = CH_STATE_WAITING_FOR_CALL;
    m_calls.recentRing = TRUE; // a ring 3 s ago
    EXPECT_EQ(power(PBT_APMQUERYSUSPEND), BROADCAST_QUERY_DENY);
    m_calls.recentRing = FALSE; // 7 s ago
    EXPECT_EQ(power(PBT_APMQUERYSUSPEND), TRUE);
    m_calls.state = CH_STATE_HANDS_FREE;
    EXPECT_EQ(power(PBT_APMQUERYSUSPEND), BROADCAST_QUERY_DENY);
    EXPECT_EQ(power(PBT_APMBATTERYLOW), FALSE);
    EXPECT_EQ(power(PBT_APMPOWERSTATUSCHANGE), TRUE);
    EXPECT_EQ(power(11), FALSE);
    // A resume with data 0 and no suspend seen hangs up.
    EXPECT_EQ(power(PBT_APMRESUMESUSPEND, 0), TRUE);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"GoHangup 0"});
    // The ring that woke the machine keeps its call.
    EXPECT_EQ(power(PBT_APMSUSPEND), TRUE);
    m_calls.log.clear();
    m_panel->NoteRingDuringSuspend();
    EXPECT_EQ(power(PBT_APMRESUMESUSPEND, 1), TRUE);
    EXPECT_TRUE(m_calls.log.empty());
    EXPECT_FALSE(m_panel->IsSuspended());
}

TEST_F(PanelWindow, CaptionAndSystemBoxHitTestAndASecondClickOnTheBoxCloses)
{
    const QRect caption = m_panel->GetCaptionRect();
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_EQ(m_panel->HitTest(caption.topLeft() + QPoint(2, 2)), HTSYSMENU);
    EXPECT_EQ(m_panel->HitTest(caption.topLeft() + QPoint(caption.height() + 2, 2)), HTCAPTION);
    EXPECT_EQ(m_panel->HitTest(caption.bottomLeft() + QPoint(2, 10)), HTCLIENT);
    EXPECT_EQ(m_panel->HitTest(QPoint(-1, -1)), HTNOWHERE);

    m_panel->ShowWindow(SW_SHOW);
    kx::test::PopupMenuUser user;
    const std::vector<UINT>& menuIds = user.items;
    const QPoint& menuAt = user.at;
    const QPoint box = caption.topLeft() + QPoint(3, 3);
    SendMessage(Panel(), WM_LBUTTONDOWN, MK_LBUTTON, PointToParam(box));
    SendMessage(Panel(), WM_LBUTTONUP, 0, PointToParam(box));
    // The panel's menu with the system-menu items, at the box's bottom-left corner.
    EXPECT_EQ(menuIds.front(), UINT(ID_PANEL_RESTORE));
    EXPECT_NE(std::find(menuIds.begin(), menuIds.end(), UINT(ID_SYS_SETUP)), menuIds.end());
    EXPECT_EQ(std::find(menuIds.begin(), menuIds.end(), UINT(ID_PANEL_TUTORIAL)), menuIds.end());
    // One "Always on Top": the panel's own.
    EXPECT_EQ(std::count(menuIds.begin(), menuIds.end(), UINT(ID_PANEL_TOPMOST)), 1);
    EXPECT_EQ(std::count(menuIds.begin(), menuIds.end(), UINT(ID_SYS_TOPMOST)), 0);
    EXPECT_EQ(menuAt, m_panel->GetWidget()->mapToGlobal(QPoint(0, caption.height())));
    EXPECT_TRUE(m_panel->IsSystemMenuPending());
    // The second click on the box closes the panel.
    m_boxes.Answer({IDYES});
    SendMessage(Panel(), WM_LBUTTONDOWN, MK_LBUTTON, PointToParam(box));
    SendMessage(Panel(), WM_LBUTTONUP, 0, PointToParam(box));
    ASSERT_TRUE(waitFor([&] { return PanelGone(); }));
}

TEST_F(PanelWindow, WindowCommandsAreEnabledByTheWindowsState)
{
    // Without a start mode the panel notes which family it showed.
    EXPECT_EQ(m_app->GetStartMode(), -10);
    m_panel->ShowWindow(SW_SHOW);
    EXPECT_FALSE(m_panel->IsWindowCommandEnabled(ID_PANEL_RESTORE));
    EXPECT_TRUE(m_panel->IsWindowCommandEnabled(ID_PANEL_MOVE));
    EXPECT_TRUE(m_panel->IsWindowCommandEnabled(ID_PANEL_MINIMIZE));
    EXPECT_TRUE(m_panel->IsWindowCommandEnabled(ID_PANEL_CLOSE_WINDOW));
    m_panel->GetWidget()->showMinimized();
    EXPECT_TRUE(m_panel->IsWindowCommandEnabled(ID_PANEL_RESTORE));
    EXPECT_FALSE(m_panel->IsWindowCommandEnabled(ID_PANEL_MINIMIZE));
    m_panel->GetWidget()->showNormal();
    m_panel->GetControl(5071)->EnableWindow(FALSE);
    EXPECT_FALSE(m_panel->IsWindowCommandEnabled(ID_PANEL_CLOSE_WINDOW));
    // A disabled power key refuses the close itself too.
    Close();
    EXPECT_FALSE(PanelGone());
    EXPECT_TRUE(m_boxes.Shown().empty());
    // Top-most toggles and is saved.
    Command(ID_PANEL_TOPMOST);
    EXPECT_TRUE(m_panel->IsTopMost());
    EXPECT_TRUE(m_panel->GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    m_panel->SaveState();
    EXPECT_EQ(PanelInt("TopMost"), 1u);
}

TEST_F(PanelWindow, TheCloseKeyClosesThePanel)
{
    // Its question (asked once per process) is answered with its default, Yes.
    m_panel->ShowWindow(SW_SHOW);
    Click(5071);
    ASSERT_TRUE(waitFor([&] { return PanelGone(); }));
}

TEST_F(PanelWindow, TheHelpKeysPointerShowsTheHelpOfTheControlClickedInsteadOfActing)
{
    m_panel->ShowWindow(SW_SHOW);
    CMsgAddress address;
    address.m_strAddress = "5550100";
    m_panel->SetRedialAddress(address);
    Click(5072);
    ASSERT_TRUE(waitFor([] { return QWhatsThis::inWhatsThisMode(); }));
    QWidget* redial = m_panel->GetControl(5019)->GetWidget();
    const QPoint at = redial->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, redial->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, redial->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(redial, &press);
    QApplication::sendEvent(redial, &release);
    ASSERT_NE(CHelpWindow::Current(), nullptr);
    EXPECT_EQ(CHelpWindow::Current()->ShownContextId(), std::optional<DWORD>(137));
    EXPECT_TRUE(m_calls.log.empty()) << "the redial key did not dial";
    // One click, one control's help: the next click acts again.
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
}

TEST(PanelHelp, TheTableHas123PairsAndNoneForTheAliases)
{
    const DWORD* ids = CControlPanel::GetHelpIds();
    int pairs = 0;
    while (ids[2 * pairs] != 0 || ids[2 * pairs + 1] != 0)
        ++pairs;
    EXPECT_EQ(pairs, 123);
    EXPECT_EQ(CContextHelp::LookUp(5012, ids), 0u);
    EXPECT_EQ(CContextHelp::LookUp(5131, ids), 0u);
    EXPECT_EQ(CContextHelp::LookUp(5133, ids), 0u);
    EXPECT_EQ(CContextHelp::LookUp(5126, ids), 601u);
    EXPECT_EQ(CContextHelp::LookUp(57666, ids), 149u);
}

// The store's questions answered as a user would: addressing accepted or cancelled.
class CAddressingUser : public CKexStoreUser
{
public:
    BOOL EditRecipients(QObject*, Recipients& recipients) override
    {
        if (!accept)
            return FALSE;
        auto address = std::make_unique<CMsgAddress>();
        address->m_strAddress = "5551234";
        address->m_dwType = CMsgAddress::kTypeFax;
        recipients.recipients.push_back(std::move(address));
        return TRUE;
    }
    bool accept = true;
};

TEST_F(PanelWindow, DroppedFilesBecomeAMessageWithTheFilesThatOpen)
{
    CAddressingUser user;
    m_app->SetStoreUser(&user);
    const QString first = m_dir.Path("a.txt"), second = m_dir.Path("b.txt");
    for (const QString& path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
    }
    CMailboxDoc* mailbox = m_panel->GetCurrentMailbox();
    ASSERT_NE(mailbox, nullptr);
    const auto messages = [&] {
        std::size_t n = 0;
        for (DWORD folder : {CFolder::kDrafts, CFolder::kOutbox})
            if (CFolder* f = mailbox->GetFolder(folder))
                n += f->GetChildList().size();
        return n;
    };
    // A cancelled addressing leaves no message.
    user.accept = false;
    std::vector<std::string> paths{first.toStdString(), m_dir.Path("gone.txt").toStdString(),
                                   second.toStdString()};
    SendMessage(Panel(), WM_DROPFILES, reinterpret_cast<WPARAM>(&paths), 0);
    EXPECT_EQ(messages(), 0u);
    user.accept = true;
    SendMessage(Panel(), WM_DROPFILES, reinterpret_cast<WPARAM>(&paths), 0);
    ASSERT_EQ(messages(), 1u);
    // The file that cannot be opened is left out: two attachments.
    const CMessage* made = nullptr;
    for (DWORD folder : {CFolder::kDrafts, CFolder::kOutbox})
        if (CFolder* f = mailbox->GetFolder(folder); f && !f->GetChildList().empty())
            made = dynamic_cast<const CMessage*>(f->GetChildList().front().get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetChildList().size(), 2u);

    // A message the mailbox cannot file (no Drafts folder) leaves nothing behind.
    CFolder* drafts = mailbox->GetFolder(CFolder::kDrafts);
    ASSERT_NE(drafts, nullptr);
    ASSERT_EQ(mailbox->DeleteFolder(drafts), 0);
    const std::size_t before = messages();
    std::string directory = mailbox->GetRecordPtr()->strMailboxDir;
    m_app->ExpandDefDir(directory);
    const QDir files(QString::fromStdString(directory));
    ASSERT_TRUE(files.exists());
    const QStringList filesBefore = files.entryList();
    SendMessage(Panel(), WM_DROPFILES, reinterpret_cast<WPARAM>(&paths), 0);
    EXPECT_EQ(messages(), before);
    EXPECT_EQ(files.entryList(), filesBefore);
    m_app->SetStoreUser(nullptr);
}

class PanelRedial : public PanelWindow
{
protected:
    void SetUp() override
    {
        PanelWindow::SetUp();
        CMsgAddress address;
        address.m_strAddress = "5550100";
        m_panel->SetRedialAddress(address);
    }
    void SetRetries(int retries, int interval)
    {
        const std::string configuration = kxhelpGetCurrentConfigurationName();
        ASSERT_TRUE(kxhelpSetConfigInt(configuration, "PersistentDialRetries", retries));
        ASSERT_TRUE(kxhelpSetConfigInt(configuration, "PersistentDialInterval", interval));
    }
    // A panel call that finds the line busy.
    BOOL Busy() { return m_panel->UpdatePersistentDial(1); }
    // Ticks of the call handler's clock, which polls the panel's side of the call, until the
    // redial dials; the number of ticks.
    int TicksToRedial()
    {
        CCallPanel& clock = *m_cmd;
        const std::size_t dialled = m_calls.log.size();
        for (int n = 1; n < 100; ++n) {
            clock.PollAutoRedial();
            if (m_calls.log.size() > dialled)
                return n;
        }
        return -1;
    }
    std::string Status() const
    {
        return m_panel->GetPersistentDialDlg()->GetDlgItemText(IDC_REDIAL_STATUS);
    }
};

TEST_F(PanelRedial, RetriesAreCountedUntilTheLimit)
{
    for (const int retries : {1, 10}) {
        SCOPED_TRACE(retries);
        SetRetries(retries, 2);
        m_calls.log.clear();
        m_panel->NotePanelCallPlaced();
        int redials = 0;
        while (Busy()) {
            EXPECT_EQ(m_panel->GetPersistentDialState(), 2);
            EXPECT_TRUE(static_cast<CCallPanel&>(*m_cmd).IsAutoRedialActive());
            EXPECT_EQ(TicksToRedial(), 2);
            ++redials;
        }
        EXPECT_EQ(redials, retries);
        EXPECT_EQ(std::count(m_calls.log.begin(), m_calls.log.end(), "Dial 5550100"), retries);
        EXPECT_FALSE(m_panel->IsPersistentDialActive());
        ASSERT_NE(m_panel->GetPersistentDialDlg(), nullptr);
        EXPECT_EQ(Status(),
                  CResourceModuleStack::Process().Current().LoadString(IDS_REDIAL_RETRIES_USED));
        m_panel->EndPersistentDial();
    }
}

TEST_F(PanelRedial, CancelUseOffIncomingCallsAndRingsEndTheSequence)
{
    SetRetries(10, 5);
    // A busy line without a panel call (state 0) schedules nothing.
    EXPECT_FALSE(Busy());
    EXPECT_EQ(m_panel->GetPersistentDialDlg(), nullptr);
    // Cancelled during the countdown: the next tick deletes the dialog, nothing is dialled.
    m_panel->NotePanelCallPlaced();
    ASSERT_TRUE(Busy());
    SendMessage(m_panel->GetPersistentDialDlg()->GetSafeHwnd(), WM_COMMAND,
                MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(m_panel->CheckPersistentDial());
    EXPECT_EQ(m_panel->GetPersistentDialDlg(), nullptr);
    EXPECT_TRUE(m_calls.log.empty());
    // A ring ends it.
    m_panel->NotePanelCallPlaced();
    ASSERT_TRUE(Busy());
    m_cmd->EndAutoRedial();
    EXPECT_FALSE(m_panel->IsPersistentDialActive());
    EXPECT_EQ(m_panel->GetPersistentDialDlg(), nullptr);
    // So does the user's own call key, handset or dial key.
    for (const UINT key : {5011u, 5012u, 5021u}) {
        SCOPED_TRACE(key);
        m_panel->NotePanelCallPlaced();
        ASSERT_TRUE(Busy());
        Click(key);
        EXPECT_FALSE(m_panel->IsPersistentDialActive());
        EXPECT_EQ(m_panel->GetPersistentDialDlg(), nullptr);
        m_cmd->CallKeys().SetHandsFree(FALSE);
        m_cmd->CallKeys().SetPickup(FALSE);
    }
    // A panel call that connected needs no redial when it later meets a busy tone.
    m_panel->NotePanelCallPlaced();
    m_panel->OnPanelCallConnected();
    EXPECT_FALSE(Busy());
    // "UsePersistentDial" 0 shows nothing and resets a running sequence.
    m_panel->NotePanelCallPlaced();
    ASSERT_TRUE(Busy());
    ASSERT_TRUE(kxhelpSetConfigInt(kxhelpGetCurrentConfigurationName(), "UsePersistentDial", 0));
    m_panel->NotePanelCallPlaced();
    EXPECT_FALSE(Busy());
    EXPECT_FALSE(m_panel->IsPersistentDialActive());
}

TEST_F(PanelRedial, StatusDialogCountsDownAndItsSettingsCheckTheirRanges)
{
    SetRetries(10, 0);
    CPersistentDialStatusDlg status(m_panel.get(), m_app->GetSettings());
    ASSERT_TRUE(status.IsWindow());
    // Interval 0: time to redial at the first tick, and it stays so.
    EXPECT_TRUE(status.TickCountdown());
    EXPECT_TRUE(status.TickCountdown());
    EXPECT_EQ(status.GetCountdown(), 0);
    // The settings dialog refuses out-of-range values.
    const struct
    {
        const char* retries;
        const char* interval;
        bool accepted;
    } cases[] = {
        {"0", "10", false}, {"1000", "10", false}, {"5", "10000", false}, {"5", "30", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.retries << " " << c.interval);
        CPersistentDialSettingsDlg settings(&status, m_app->GetSettings());
        ASSERT_TRUE(settings.Create(&status));
        settings.SetDlgItemText(IDC_REDIAL_SET_RETRIES, c.retries);
        settings.SetDlgItemText(IDC_REDIAL_SET_INTERVAL, c.interval);
        SendMessage(settings.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(settings.IsEnded(), c.accepted);
        settings.DestroyWindow();
    }
    // Only a changed interval restarts the countdown.
    status.ApplySettings(20, 0);
    EXPECT_EQ(status.GetCountdown(), 0);
    EXPECT_EQ(status.GetDlgItemText(IDC_REDIAL_RETRIES), "20");
    status.ApplySettings(20, 45);
    EXPECT_EQ(status.GetCountdown(), 45);
}

} // namespace
} // namespace kx::test
