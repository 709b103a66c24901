// Help of the message viewer with the shipped help file: F1 in the viewer and in a text part
// shows the viewer's topic, F1 in a fax part nothing, F1 on a menu command that command's topic
// in every part, and the date dialog's Help button its own topic.
#include "WindowsFixture.h"
#include "faxview/CFaxFrame.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "resources/module/DialogIds.h"
#include "resources/module/StoreIds.h"
#include "store/CFolder.h"
#include "tests/support/FaxPages.h"
#include "uisupport/CContextHelp.h"
#include "uisupport/CHelpWindow.h"
#include "windows/CDateTimeDlg.h"
#include "windows/CViewerFrame.h"

#include <QTimer>

namespace {

class ViewerHelpTest : public WindowsTest
{
protected:
    void TearDown() override
    {
        HideHelp();
        WindowsTest::TearDown();
    }
    static void HideHelp()
    {
        if (CHelpWindow* window = CHelpWindow::Current())
            window->hide();
    }
    // The topic the help window shows: its id, 0 for the index, -1 when none is shown.
    static long Shown()
    {
        const CHelpWindow* window = CHelpWindow::Current();
        const long shown = !window ? -1 : static_cast<long>(window->ShownContextId().value_or(0));
        HideHelp();
        return shown;
    }
    static void AskWindowHelp(CWnd& wnd)
    {
        HELPINFO info;
        info.iContextType = HELPINFO_WINDOW;
        wnd.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    }
};

} // namespace

TEST_F(ViewerHelpTest, WindowAndMenuHelpShowTheirTopics)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* message = Receive(doc, "Fax", 1000, false);
    CFax* fax = AddFax(doc, *message);
    ASSERT_TRUE(kx::test::writeFaxTiff(fax->m_strFaxFilename, 1));
    ASSERT_TRUE(message->OpenViewer(nullptr, SW_SHOW, nullptr));
    auto* viewer = dynamic_cast<CViewerFrame*>(message->GetViewer());
    ASSERT_NE(viewer, nullptr);

    AskWindowHelp(*viewer);
    EXPECT_EQ(Shown(), 98);
    EXPECT_TRUE(viewer->OnMenuHelp(ID_MESSAGE_REPLY));
    EXPECT_EQ(Shown(), 289);

    ASSERT_NE(viewer->OpenFax(*fax), nullptr);
    CMDIChildWnd* child = viewer->MDIGetActive();
    ASSERT_NE(dynamic_cast<CFaxFrame*>(child), nullptr);
    AskWindowHelp(*child);
    EXPECT_EQ(Shown(), -1);
    // The fax window answers menu help with the viewer's table.
    EXPECT_TRUE(viewer->OnMenuHelp(ID_MESSAGE_DELETE));
    EXPECT_EQ(Shown(), 286);
    viewer->SendMessage(WM_CLOSE);
}

TEST_F(ViewerHelpTest, TheDateDialogsHelpButtonShowsItsTopic)
{
    CDateTimeDlg dlg;
    long shown = -2;
    QTimer::singleShot(0, [&] {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DT_HELP, BN_CLICKED), 0);
        shown = Shown();
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, 124);
}
