// A message's text part in the real viewer with the real text template: the editor's tool bar
// and menu, read-only outside Drafts, the editing and export commands through the viewer, the
// menu following the active part, and saving when the viewer closes.
#include "WindowsFixture.h"
#include "faxview/CFaxFrame.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/rtf/CRtfReader.h"
#include "platform/rtf/CRtfWriter.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "resources/module/WindowsIds.h"
#include "store/CFolder.h"
#include "store/CMailboxData.h"
#include "store/CTextMsg.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/FaxPages.h"
#include "tests/support/FileDialogScript.h"
#include "windows/CMailboxFrame.h"
#include "windows/CRichTextEdit.h"
#include "windows/CTextFrame.h"
#include "windows/CViewerFrame.h"
#include "windows/CWordPadPane.h"

#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>

namespace {

// MakeText() builds a message with one text part and sets m_pViewer. The other helpers work
// through that pointer, so they may be called only after it and while the viewer is open.
class TextFrameTest : public WindowsTest
{
protected:
    // A message in the folder with a text part, its viewer open on that part.
    CTextMsg* MakeText(DWORD folder)
    {
        CMailboxDoc& doc = MakeMailbox(12, "Anna");
        // A received and an outgoing message have different pointer types, and the cast gives the
        // two branches a common one.
        CMessage* message = folder == CFolder::kInbox
                                ? static_cast<CMessage*>(Receive(doc, "in", 1000, false))
                                : Outgoing(doc, folder, "draft", 1000);
        TEXT_RECORD record;
        record.strRtfFilename = doc.GetUniqueFilename("RTF").value_or("");
        QTextDocument text;
        QTextCursor(&text).insertText("Hello Bob");
        // The file has to exist before the part is opened below, because the viewer reads its text
        // from there.
        EXPECT_TRUE(kx::CRtfWriter::WriteFile(text, QString::fromStdString(record.strRtfFilename)));
        COMPONENT_IDS ids;
        ids.dwComponentId = static_cast<DWORD>(m_app->GetMailboxData()->NextComponentId());
        ids.dwMessageId = message->GetHeader()->dwMessageId;
        auto part = std::make_unique<CTextMsg>(ids, record);
        // The message takes over the part in AddChild(), so the plain pointer is fetched first. It
        // stays valid as long as the message keeps the part.
        CTextMsg* added = part.get();
        message->AddChild(std::move(part));
        EXPECT_TRUE(message->OpenViewer(nullptr, SW_SHOW, nullptr));
        m_pViewer = dynamic_cast<CViewerFrame*>(message->GetViewer());
        EXPECT_NE(m_pViewer, nullptr);
        EXPECT_NE(m_pViewer->OpenText(*added), nullptr);
        return added;
    }
    // Null when the active child is a fax or when no child is open. Edit() does not check this, so
    // a text must be active when it is called.
    CTextFrame* ActiveText() const { return dynamic_cast<CTextFrame*>(m_pViewer->MDIGetActive()); }
    CRichTextEdit* Edit() const { return ActiveText()->GetPane()->GetWordPadView().GetEdit(); }
    // Asks for a command's state along the route the viewer uses for its menus, so the answer
    // depends on which part is active.
    bool Enabled(UINT nID) const
    {
        CCmdUI update(nID);
        m_pViewer->RouteUpdate(update);
        return update.IsEnabled() != FALSE;
    }
    // Sends the command as a menu choice would. SendMessage() returns after the command has been
    // handled, so its effect can be checked on the next line.
    void Command(UINT nID) { m_pViewer->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0); }
    // The texts keep their "&", so the comparisons also fix the Alt keys of the menus.
    std::vector<std::string> MenuBarTexts() const
    {
        std::vector<std::string> texts;
        for (QAction* action : m_pViewer->GetMainWindow()->menuBar()->actions())
            texts.push_back(action->text().toStdString());
        return texts;
    }

    CViewerFrame* m_pViewer = nullptr;
};

} // namespace

// Opens the same text once in the Inbox and once in Drafts. Whatever changes the text must be off
// in the first and on in the second, while wrapping, copying and exporting work in both.
TEST_F(TextFrameTest, ToolBarMenuAndReadOnlyOutsideDrafts)
{
    struct Case
    {
        DWORD folder;
        bool bEditable;
    };
    for (const Case& c : {Case{CFolder::kInbox, false}, Case{CFolder::kDrafts, true}}) {
        SCOPED_TRACE(c.folder);
        MakeText(c.folder);
        CTextFrame* child = ActiveText();
        ASSERT_NE(child, nullptr);
        // Titled as a text, not by its file's name.
        EXPECT_EQ(child->GetActiveView()->GetDocument()->GetTitle(), "Text");
        EXPECT_EQ(child->GetToolBar().GetWidget()->actions().size(), 8);
        // Alt+T, Alt+C and Alt+S belong to the header's To..., Cc... and Subject.
        EXPECT_EQ(MenuBarTexts(), (std::vector<std::string>{"&Message", "Te&xt", "&Edit", "F&ormat",
                                                            "&Part", "&View"}));
        EXPECT_EQ(Edit()->isReadOnly(), !c.bEditable);
        // Cut, Clear and Copy need a selection. With one in place, a disabled Cut can only come
        // from the text being read-only.
        Edit()->selectAll();
        EXPECT_EQ(Enabled(ID_TEXT_IMPORT), c.bEditable);
        EXPECT_EQ(Enabled(ID_EDIT_CUT), c.bEditable);
        EXPECT_EQ(Enabled(ID_EDIT_CLEAR), c.bEditable);
        EXPECT_EQ(Enabled(ID_TEXT_FONT), c.bEditable);
        EXPECT_TRUE(Enabled(ID_TEXT_WORD_WRAP));
        EXPECT_TRUE(Enabled(ID_TEXT_EXPORT));
        EXPECT_TRUE(Enabled(ID_EDIT_COPY));
        // The idle update sets the buttons the same way.
        m_pViewer->RunIdleUpdate();
        EXPECT_EQ(child->GetToolBar().GetButton(ID_TEXT_IMPORT)->isEnabled(), c.bEditable);
        EXPECT_TRUE(child->GetToolBar().GetButton(ID_TEXT_EXPORT)->isEnabled());

        // Tool tips follow the setting when the viewer updates them.
        kxhelpSetConfigInt("", "ToolTips", 0);
        // The setting alone changes nothing in an open window; the tool bar takes it over in this
        // call.
        m_pViewer->UpdateToolTips();
        EXPECT_FALSE(child->GetToolBar().GetToolTips());
        kxhelpSetConfigInt("", "ToolTips", 1);
        m_pViewer->UpdateToolTips();
        EXPECT_TRUE(child->GetToolBar().GetToolTips());
        m_pViewer->SendMessage(WM_CLOSE);
        // The viewer has just been closed, and the next round's MakeText() sets the pointer again.
        m_pViewer = nullptr;
    }
}

// Sends each command to the viewer's frame, not to the editor, and looks at the editor for the
// effect. This covers the route between the two as well.
TEST_F(TextFrameTest, EditingAndExportCommandsReachTheEditor)
{
    MakeText(CFolder::kDrafts);
    Edit()->selectAll();
    Command(ID_EDIT_CLEAR);
    EXPECT_TRUE(Edit()->toPlainText().isEmpty());
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Edit()->toPlainText(), "Hello Bob");

    // Word wrap switches, its menu item checked while the lines wrap.
    auto wrapCheck = [this] {
        CCmdUI update(ID_TEXT_WORD_WRAP);
        m_pViewer->RouteUpdate(update);
        // Gives -1 when the update set no check at all, which keeps that case apart from an
        // unchecked item with 0.
        return update.GetCheck().value_or(-1);
    };
    EXPECT_EQ(wrapCheck(), 1);
    Command(ID_TEXT_WORD_WRAP);
    EXPECT_EQ(Edit()->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(wrapCheck(), 0);

    // Export writes the selection to the file the dialog gives, RTF by its extension.
    const QString target = m_dir.Path("selection.rtf");
    // Export takes the selection, so all of the text is selected to get the whole of it into the
    // file.
    Edit()->selectAll();
    kx::test::WhenFileDialogShows([&](QFileDialog& dialog) {
        dialog.selectFile(target);
        // QFileDialog makes accept() protected, while it is public in QDialog. The call is virtual
        // and still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    Command(ID_TEXT_EXPORT);
    QTextDocument exported;
    ASSERT_TRUE(kx::CRtfReader::ReadFile(target, exported));
    EXPECT_EQ(exported.toPlainText(), "Hello Bob");

    // A cancelled import leaves the text as it was.
    kx::test::WhenFileDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    // The hook above is set first, because the command does not return until its file dialog is
    // closed.
    Command(ID_TEXT_IMPORT);
    EXPECT_EQ(Edit()->toPlainText(), "Hello Bob");
    m_pViewer->SendMessage(WM_CLOSE);
}

// The second menu belongs to the active part and must change with it. When no part is open, the
// editor's menus go and only the viewer's three remain.
TEST_F(TextFrameTest, MenuFollowsTheActivePartAndTheLastClosingRestoresTheViewers)
{
    CTextMsg* text = MakeText(CFolder::kDrafts);
    CMessage* message = text->GetMessage();
    CFax* fax = AddFax(*m_app->OpenMailbox(12, FALSE), *message);
    // Gives back the OpenMailbox() in the line before the call. The message and the fax are still
    // used below, so this relies on the open viewer keeping the mailbox loaded.
    m_app->CloseMailbox(12);
    ASSERT_TRUE(kx::test::writeFaxTiff(fax->m_strFaxFilename, 1));
    // Saved now, because opening the fax makes that child the active one.
    CMDIChildWnd* textChild = ActiveText();
    ASSERT_NE(m_pViewer->OpenFax(*fax), nullptr);
    CMDIChildWnd* faxChild = m_pViewer->MDIGetActive();
    ASSERT_NE(dynamic_cast<CFaxFrame*>(faxChild), nullptr);
    EXPECT_EQ(MenuBarTexts()[1], "&Fax");
    textChild->MDIActivate();
    EXPECT_EQ(MenuBarTexts()[1], "Te&xt");
    faxChild->SendMessage(WM_CLOSE);
    textChild->SendMessage(WM_CLOSE);
    EXPECT_EQ(MenuBarTexts(), (std::vector<std::string>{"&Message", "&Part", "&View"}));
    EXPECT_TRUE(m_pViewer->GetOpenDocuments().empty());
    m_pViewer->SendMessage(WM_CLOSE);
}

// Closes the viewer twice, first with a writer that fails and then with the real one. The edit
// must survive the failure and be in the file after the second close.
TEST_F(TextFrameTest, ClosingSavesTheTextAndAFailedSaveKeepsTheViewerOpen)
{
    CTextMsg* text = MakeText(CFolder::kDrafts);
    CMessage* message = text->GetMessage();
    // The path is copied now, as the file is read after the viewer has gone.
    const QString path = QString::fromStdString(text->GetTextRecord().strRtfFilename);
    CWordPadView& view = ActiveText()->GetPane()->GetWordPadView();
    Edit()->moveCursor(QTextCursor::End);
    Edit()->textCursor().insertText(", see you");

    CScriptedMessageBoxes boxes;
    // Reports a failure without touching the file, so what is on disk is still the old text.
    auto writer = [](const QTextDocument&, const QString&) {
        return kx::Result<void, kx::RtfError>(kx::fail(kx::RtfError::CannotWrite));
    };
    view.GetDocument().SetWriter(writer);
    m_pViewer->SendMessage(WM_CLOSE);
    // An ASSERT because the lines below use the editor, which exists only if the viewer did stay
    // open.
    ASSERT_EQ(message->GetViewer(), m_pViewer);
    EXPECT_EQ(Edit()->toPlainText(), "Hello Bob, see you");

    view.GetDocument().SetWriter(&kx::CRtfWriter::WriteFile);
    m_pViewer->SendMessage(WM_CLOSE);
    EXPECT_EQ(message->GetViewer(), nullptr);
    QTextDocument saved;
    ASSERT_TRUE(kx::CRtfReader::ReadFile(path, saved));
    EXPECT_EQ(saved.toPlainText(), "Hello Bob, see you");
}

// Leaves a changed text, a fax in a second viewer and the mailbox window open, then closes all
// mailboxes at once. The windows must go first and the text must be saved on the way, without a
// separate close by the user.
TEST_F(TextFrameTest, AtTheProgramsEndTheWindowsKeepTheTextAndGoBeforeTheirMailboxes)
{
    CTextMsg* text = MakeText(CFolder::kDrafts);
    const QString path = QString::fromStdString(text->GetTextRecord().strRtfFilename);
    Edit()->moveCursor(QTextCursor::End);
    Edit()->textCursor().insertText(", see you");
    // A fax open in another viewer, whose closing refills the mailbox window.
    CMailboxDoc* doc = m_app->OpenMailbox(12, FALSE);
    ASSERT_NE(doc, nullptr);
    CIncoming* received = Receive(*doc, "fax", 2000, true);
    CFax* fax = AddFax(*doc, *received);
    ASSERT_TRUE(kx::test::writeFaxTiff(fax->m_strFaxFilename, 2));
    ASSERT_TRUE(received->OpenViewer(nullptr, SW_SHOW, fax));
    ASSERT_NE(CMailboxFrame::Open(*doc, *m_app, *m_app, m_app->GetResources()), nullptr);
    // Gives back the OpenMailbox() above, so that from here on the mailbox is kept only by the
    // windows and the fixture.
    m_app->CloseMailbox(12);

    m_app->CloseAllMailboxes();
    m_held.clear();
    // Closing the mailboxes also closed this viewer, so the pointer must not be used again.
    m_pViewer = nullptr;
    EXPECT_TRUE(CMailboxFrame::OpenFrames().empty());
    QTextDocument saved;
    // Nothing in the test saved the text itself, so finding the addition in the file shows that
    // the closing wrote it.
    ASSERT_TRUE(kx::CRtfReader::ReadFile(path, saved));
    EXPECT_EQ(saved.toPlainText(), "Hello Bob, see you");
}
