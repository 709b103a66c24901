// The message viewer on real mailboxes, made the way the store makes it (the message's own
// OpenViewer through the windows' store views): its enabling table, the header buttons, the
// subject written back, closing while the message is prepared, a new message, and a fax part
// opening in it.
#include "WindowsFixture.h"
#include "faxview/CFaxFrame.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CFolder.h"
#include "tests/support/FaxPages.h"
#include "windows/CViewerFrame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QDockWidget>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Helpers for looking at a viewer from outside. Enabled asks the command handlers afresh on each
// call, while Shown reads the widgets as the last update left them, so a test calls RunIdleUpdate
// before relying on Shown after a change.
class ViewerFrameTest : public WindowsTest
{
protected:
    // Opens through the message, so the viewer is made by the CMailboxWindows that SetUp
    // installed. A failed open is only recorded here and the cast may give null, which is why
    // callers assert the result before using it.
    CViewerFrame* Open(CMessage& message)
    {
        EXPECT_TRUE(message.OpenViewer(nullptr, SW_SHOW, nullptr));
        return dynamic_cast<CViewerFrame*>(message.GetViewer());
    }
    // Sends a fresh CCmdUI along the viewer's own update route, so the answer is what a menu or
    // button would be given for this command.
    static bool Enabled(CViewerFrame& viewer, UINT nID)
    {
        CCmdUI update(nID);
        viewer.RouteUpdate(update);
        return update.IsEnabled() != FALSE;
    }
    // A control that does not exist counts as not shown. isHidden looks at the control's own
    // hidden state, so the result does not depend on whether the window around it is on screen.
    static bool Shown(CViewerFrame& viewer, int nID)
    {
        QWidget* control = viewer.GetInfoBar().GetDlgItem(nID);
        return control && !control->isHidden();
    }
    // Works for whichever folder number is given, which must exist because the folder is used
    // unchecked. GetNextMessage is called for its side effect of moving pos on until it reaches
    // kEnd.
    static int CountMessages(CMailboxDoc& doc, DWORD folder)
    {
        const CFolder* drafts = doc.GetFolder(folder);
        int count = 0;
        for (CFolder::Position pos = drafts->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
            drafts->GetNextMessage(pos);
            ++count;
        }
        return count;
    }
};

} // namespace

TEST_F(ViewerFrameTest, CommandsAndHeaderButtonsFollowTheMessage)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    enum Kind
    {
        Incoming,
        Draft,
        Preparing,
        Sending,
        OldFaxQueue,
        NoParts,
    };
    // bEditable stands for the address command, the two address buttons and, inverted, the two
    // labels; bReply stands for both reply and forward.
    struct Case
    {
        Kind kind;
        bool bEditable, bDelete, bReply, bSend;
    };
    // The Draft row is the base for the outgoing ones. Preparing turns everything off, Sending
    // loses only the editing, OldFaxQueue keeps only Send, and NoParts loses only Send because
    // there is nothing to transmit.
    const Case cases[] = {
        {Incoming, false, true, true, false},     {Draft, true, true, false, true},
        {Preparing, false, false, false, false},  {Sending, false, true, false, true},
        {OldFaxQueue, false, false, false, true}, {NoParts, true, true, false, false},
    };
    for (const Case& c : cases) {
        // The enum is traced as its number, so a failure in the Sending case is reported as 3.
        SCOPED_TRACE(c.kind);
        CMessage* message = nullptr;
        if (c.kind == Incoming) {
            message = Receive(doc, "in", 1000, false);
        } else {
            // Outgoing files the message in Drafts with one recipient, so front() on the
            // recipients below is valid.
            COutgoing* outgoing = Outgoing(doc, CFolder::kDrafts, "out", 1000);
            if (c.kind != NoParts)
                AddFax(doc, *outgoing);
            if (c.kind == Preparing)
                outgoing->m_bPreparing = TRUE;
            if (c.kind == Sending)
                outgoing->GetRecipients().front()->m_wStatus = COutgoing::kStatusSending;
            // The message stays in Drafts with its fax; the changed id alone takes editing and
            // deletion away.
            if (c.kind == OldFaxQueue)
                outgoing->SetMessageId(1);
            message = outgoing;
        }
        CViewerFrame* viewer = Open(*message);
        ASSERT_NE(viewer, nullptr);
        // The buttons and labels are switched by the idle update, so it has to run before the
        // Shown checks below.
        viewer->RunIdleUpdate();
        EXPECT_EQ(Enabled(*viewer, ID_MESSAGE_ADDRESS_TOO), c.bEditable);
        EXPECT_EQ(Shown(*viewer, ID_MESSAGE_ADDRESS), c.bEditable);
        EXPECT_EQ(Shown(*viewer, ID_MESSAGE_ADDRESS_COPIES), c.bEditable);
        // The labels take the place of the address buttons: exactly one of the two sets is shown
        // in each case.
        EXPECT_EQ(Shown(*viewer, IDC_VIEWER_TO_LABEL), !c.bEditable);
        EXPECT_EQ(Shown(*viewer, IDC_VIEWER_CC_LABEL), !c.bEditable);
        EXPECT_EQ(Enabled(*viewer, ID_MESSAGE_DELETE), c.bDelete);
        EXPECT_EQ(Enabled(*viewer, ID_MESSAGE_FORWARD), c.bReply);
        EXPECT_EQ(Enabled(*viewer, ID_MESSAGE_REPLY), c.bReply);
        EXPECT_EQ(Enabled(*viewer, ID_MESSAGE_SEND), c.bSend);
        EXPECT_TRUE(Enabled(*viewer, ID_MAILBOX_NEW_MESSAGE));
        EXPECT_TRUE(Enabled(*viewer, ID_VIEWER_CLOSE));

        // Once the address is sent no more, the buttons come back at the next idle update.
        if (c.kind == Sending) {
            static_cast<COutgoing*>(message)->GetRecipients().front()->m_wStatus =
                COutgoing::kStatusSent;
            viewer->RunIdleUpdate();
            EXPECT_TRUE(Shown(*viewer, ID_MESSAGE_ADDRESS));
            EXPECT_FALSE(Shown(*viewer, IDC_VIEWER_TO_LABEL));
        }
        if (c.kind == Preparing) {
            // Closing is refused while the message is being prepared.
            viewer->SendMessage(WM_CLOSE);
            EXPECT_EQ(message->GetViewer(), viewer);
            // Without clearing the flag the close below would be refused again and the message
            // would keep its viewer into the next case.
            static_cast<COutgoing*>(message)->m_bPreparing = FALSE;
        }
        viewer->SendMessage(WM_CLOSE);
        // Closing also detaches the viewer from its message, so the viewer pointer must not be
        // used from here on.
        EXPECT_EQ(message->GetViewer(), nullptr);
    }
}

// Runs the same edit twice on one message, once with the text unchanged and once changed, then
// opens a subject longer than the edit accepts.
TEST_F(ViewerFrameTest, HeaderShowsTheMessageAndOnlyAChangedSubjectIsStored)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    COutgoing* message = Outgoing(doc, CFolder::kDrafts, "Plans", 1000);
    // A subject longer than a window name may be, even so the viewer opens.
    const std::string longSubject(300, 'x');
    struct Case
    {
        std::string typed;
        bool bStored;
    };
    for (const Case& c : {Case{"Plans", false}, Case{"New plans", true}}) {
        SCOPED_TRACE(c.typed);
        message->SetSubject("Plans");
        CViewerFrame* viewer = Open(*message);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->GetInfoBar().GetDlgItemText(IDC_VIEWER_TO), message->FormatRecipients());
        EXPECT_EQ(viewer->GetInfoBar().GetDlgItemText(IDC_VIEWER_SUBJECT), "Plans");
        EXPECT_EQ(viewer->GetWindowText(), "Plans");
        viewer->GetInfoBar().SetDlgItemText(IDC_VIEWER_SUBJECT, c.typed);
        // Cleared after the text is set, so that IsModified below reports only what losing the
        // focus does.
        doc.SetModifiedFlag(FALSE);
        // The subject edit losing the focus writes a changed subject back.
        QWidget* edit = viewer->GetInfoBar().GetDlgItem(IDC_VIEWER_SUBJECT);
        // The event is sent straight to the edit and handled before sendEvent returns, so the test
        // needs neither real keyboard focus nor an active window.
        QFocusEvent focusOut(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit, &focusOut);
        EXPECT_EQ(doc.IsModified() != FALSE, c.bStored);
        // Holds in both cases: "Plans" was the stored subject already, and "New plans" has just
        // been written back.
        EXPECT_EQ(message->GetSubject(), c.typed);
        viewer->SendMessage(WM_CLOSE);
        EXPECT_EQ(message->GetViewer(), nullptr);
        // Puts the subject back so that the second case again starts from a stored "Plans".
        message->SetSubject("Plans");
    }

    message->SetSubject(longSubject);
    CViewerFrame* viewer = Open(*message);
    ASSERT_NE(viewer, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(viewer->GetInfoBar().GetDlgItem(IDC_VIEWER_SUBJECT));
    ASSERT_NE(edit, nullptr);
    // The subject was set with 300 characters, so it is longer than the 256 the edit takes;
    // opening must cope with that.
    EXPECT_EQ(edit->maxLength(), 256);
    viewer->SendMessage(WM_CLOSE);
}

TEST_F(ViewerFrameTest, TheHeaderIsADialogBarAtTheTopThatTheViewMenuSwitches)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CViewerFrame* viewer = Open(*Receive(doc, "in", 1000, false));
    ASSERT_NE(viewer, nullptr);
    QMainWindow* window = viewer->GetMainWindow();
    // The dock is found by its object name, which is the command id written as a decimal number.
    auto* bar = window->findChild<QDockWidget*>(QString::number(ID_VIEW_INFO_BAR));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, viewer->GetInfoBar().GetDock());
    EXPECT_EQ(window->dockWidgetArea(bar), Qt::TopDockWidgetArea);
    // With no features set the user can neither move, float nor close the bar; the command below
    // is what hides it.
    EXPECT_EQ(bar->features(), QDockWidget::NoDockWidgetFeatures);
    // The dock's content must be at least as wide as the header's minimum, or part of the header
    // would be cut off.
    EXPECT_GE(bar->widget()->width(), viewer->GetInfoBar().GetWidget()->minimumWidth());
    // The -1 keeps a command whose check was not set at all apart from one that is unchecked,
    // which gives 0.
    auto check = [viewer] {
        CCmdUI update(ID_VIEW_INFO_BAR);
        viewer->RouteUpdate(update);
        return update.GetCheck().value_or(-1);
    };
    EXPECT_EQ(check(), 1);
    viewer->SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_INFO_BAR, 0), 0);
    // isVisibleTo asks whether the bar would show if the window did, so it does not matter whether
    // the window itself is on screen.
    EXPECT_FALSE(bar->isVisibleTo(window));
    EXPECT_EQ(check(), 0);
    viewer->SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_INFO_BAR, 0), 0);
    EXPECT_TRUE(bar->isVisibleTo(window));
    viewer->SendMessage(WM_CLOSE);
}

TEST_F(ViewerFrameTest, NewMessageOpensADraftOfTheMailboxInItsOwnViewer)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* message = Receive(doc, "in", 1000, false);
    CViewerFrame* viewer = Open(*message);
    ASSERT_NE(viewer, nullptr);
    // Counted before the command, so the check below is on the one message added.
    const int drafts = CountMessages(doc, CFolder::kDrafts);
    viewer->SendMessage(WM_COMMAND, MAKEWPARAM(ID_MAILBOX_NEW_MESSAGE, 0), 0);
    ASSERT_EQ(CountMessages(doc, CFolder::kDrafts), drafts + 1);
    const CFolder* folder = doc.GetFolder(CFolder::kDrafts);
    // The test files nothing in Drafts itself, its received message being in the Inbox, so the
    // first message there is taken as the new one.
    CFolder::Position pos = folder->GetFirstMessagePosition();
    CMessage* draft = folder->GetNextMessage(pos);
    ASSERT_NE(draft, nullptr);
    auto* draftViewer = dynamic_cast<CViewerFrame*>(draft->GetViewer());
    ASSERT_NE(draftViewer, nullptr);
    EXPECT_NE(draftViewer, viewer);
    // The draft must belong to the mailbox of the message whose viewer gave the command.
    EXPECT_EQ(draft->GetHeader()->dwMailboxId, 12u);
    draftViewer->RunIdleUpdate();
    EXPECT_TRUE(draftViewer->IsEditable());
    draftViewer->SendMessage(WM_CLOSE);
    viewer->SendMessage(WM_CLOSE);
}

TEST_F(ViewerFrameTest, ARefusedNewMessageLeavesNoMessageNoFileAndNoViewer)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* message = Receive(doc, "in", 1000, false);
    CViewerFrame* viewer = Open(*message);
    ASSERT_NE(viewer, nullptr);
    // Without a Drafts folder the mailbox refuses the new message.
    ASSERT_EQ(doc.DeleteFolder(doc.GetFolder(CFolder::kDrafts)), 0);
    // Counts over folder numbers 0 to 31 and skips those that do not exist, as the deleted Drafts
    // folder, because CountMessages needs a real folder.
    auto messages = [&doc] {
        int count = 0;
        for (DWORD folder = 0; folder < 32; ++folder)
            count += doc.GetFolder(folder) ? CountMessages(doc, folder) : 0;
        return count;
    };
    // Lists every file below the test's data root. The names are sorted because the iterator
    // promises no order and the two lists are compared as wholes.
    auto files = [this] {
        QStringList names;
        for (QDirIterator it(m_dir.Root(), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            names << it.next();
        names.sort();
        return names;
    };
    // Counts visible top-level widgets of every kind, so a viewer left open would raise the
    // number.
    auto windows = [] {
        int count = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets())
            count += widget->isVisible() ? 1 : 0;
        return count;
    };
    // Taken after the folder is deleted, so that whatever the deletion changed on disk is not
    // blamed on the refused command.
    const QStringList before = files();
    const int shown = windows();
    // The one message is the received one, and it must still be the only one afterwards.
    ASSERT_EQ(messages(), 1);
    viewer->SendMessage(WM_COMMAND, MAKEWPARAM(ID_MAILBOX_NEW_MESSAGE, 0), 0);
    EXPECT_EQ(messages(), 1);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(windows(), shown);
    viewer->SendMessage(WM_CLOSE);
}

TEST_F(ViewerFrameTest, AFaxPartOpensInTheViewerWithItsMenuAndToolBar)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* message = Receive(doc, "Fax", 1000, false);
    CFax* fax = AddFax(doc, *message);
    // AddFax only gives the part a file name; the pages have to be there before the viewer opens
    // the part.
    ASSERT_TRUE(kx::test::writeFaxTiff(fax->m_strFaxFilename, 2));
    // Called directly rather than through Open, which passes no part: the third argument is the
    // part to open along with the viewer.
    ASSERT_TRUE(message->OpenViewer(nullptr, SW_SHOW, fax));
    auto* viewer = dynamic_cast<CViewerFrame*>(message->GetViewer());
    ASSERT_NE(viewer, nullptr);
    auto* tools =
        viewer->GetMainWindow()->findChild<QToolBar*>(QString::number(ID_VIEW_TOOLBAR_BAR));
    ASSERT_NE(tools, nullptr);
    // Qt counts separators as actions too, so the 12 includes any there are.
    EXPECT_EQ(tools->actions().size(), 12);
    auto* child = dynamic_cast<CFaxFrame*>(viewer->MDIGetActive());
    ASSERT_NE(child, nullptr);
    const auto bar = viewer->GetMainWindow()->menuBar()->actions();
    // Asserted so that indexing the second menu below cannot run past the end.
    ASSERT_GE(bar.size(), 3);
    EXPECT_EQ(bar[1]->text().toStdString(), "&Fax");
    // The parts' tree lists the fax.
    EXPECT_NE(viewer->GetInfoBar().GetTree().GetRootItem(), nullptr);
    viewer->SendMessage(WM_CLOSE);
    EXPECT_EQ(message->GetViewer(), nullptr);
}

TEST_F(ViewerFrameTest, AMessageOfASoundAloneIsAsLargeAsItsBarsUntilAPartOpens)
{
    // A sound plays on the panel: nothing of it opens in the client area, which stays hidden
    // with the window no larger than its bars; a fax of the same message opens in the client
    // area at the window's full size.
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* voice = Receive(doc, "voice", 1000, true);
    AddSound(doc, *voice);
    CViewerFrame* viewer = Open(*voice);
    ASSERT_NE(viewer, nullptr);
    QMainWindow* window = viewer->GetMainWindow();
    EXPECT_FALSE(viewer->GetMDIClient()->isVisibleTo(window));
    // The size with the client area hidden, kept as the measure for both larger windows below.
    const QSize bars = window->size();
    EXPECT_LE(bars.height(), window->sizeHint().height());

    CFax* fax = AddFax(doc, *voice);
    ASSERT_TRUE(kx::test::writeFaxTiff(fax->m_strFaxFilename, 1));
    // The fax was added while the viewer was already open, so it is opened explicitly.
    ASSERT_NE(viewer->OpenFax(*fax), nullptr);
    EXPECT_TRUE(viewer->GetMDIClient()->isVisibleTo(window));
    EXPECT_GT(window->height(), bars.height());
    EXPECT_NE(viewer->MDIGetActive(), nullptr);
    viewer->DestroyWindow();

    // A message of a sound and a fax opens at its full size.
    viewer = Open(*voice);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->GetMDIClient()->isVisibleTo(viewer->GetMainWindow()));
    EXPECT_GT(viewer->GetMainWindow()->height(), bars.height());
    viewer->DestroyWindow();
}

TEST_F(ViewerFrameTest, AMessageWithASoundHasTheSoundBar)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* voice = Receive(doc, "voice", 1000, true);
    AddSound(doc, *voice);
    CIncoming* fax = Receive(doc, "fax", 2000, true);
    AddFax(doc, *fax);
    for (CIncoming* message : {voice, fax}) {
        SCOPED_TRACE(message->GetSubject());
        CViewerFrame* viewer = Open(*message);
        ASSERT_NE(viewer, nullptr);
        auto* bar = viewer->GetMainWindow()->findChild<QToolBar*>("SoundBar");
        // The bar must exist for the sound message and be absent for the fax, so the block below
        // runs for the first message only.
        ASSERT_EQ(bar != nullptr, message == voice);
        if (bar) {
            std::vector<std::string> texts;
            // Separators have no text and are left out, so only the real buttons are compared.
            for (QAction* action : bar->actions())
                if (!action->text().isEmpty())
                    texts.push_back(action->text().toStdString());
            EXPECT_EQ(texts, (std::vector<std::string>{"Play", "Stop"}));
            // Nothing plays: Play is offered, Stop is not.
            EXPECT_TRUE(bar->actions()[0]->isEnabled());
            // These indices count separators as well, so Play and Stop must be the first two
            // actions with nothing before them.
            EXPECT_FALSE(bar->actions()[1]->isEnabled());
        }
        viewer->DestroyWindow();
    }
}
