// A real fax in the viewer's frame with the real fax template: the fax child's tool bar and
// menu by the annotation flag, commands of the viewer's menu reaching the fax, tool tips, and the
// close question of the child.
#include "WindowsFixture.h"
#include "faxview/CFaxDocument.h"
#include "faxview/CFaxFrame.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CDocTemplate.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/FaxViewIds.h"
#include "resources/module/WindowsIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/FaxPages.h"
#include "windows/CComponentFrame.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>
#include <optional>

namespace {

// Drives a fax child window inside the message viewer, from the annotation flag in the registry to
// the saved TIFF file. A test that depends on the flag stores it first; MakeFax then builds
// mailbox, message, fax file and viewer, and the test opens the child with OpenFax and fetches it
// through ActiveFax. Commands go to the viewer or to the child's tool bar, and the results are
// read from menu texts, document title and button states. The tests share m_pFrame, which TearDown
// destroys unless a test has already done so and cleared it.
class FaxFrameTest : public WindowsTest
{
protected:
    // An incoming message with a three-page fax, shown in a viewer frame with the fax template.
    CFax* MakeFax()
    {
        CMailboxDoc& doc = MakeMailbox(12, "Anna");
        CIncoming* message = Receive(doc, "Fax", 1000, false);
        CFax* fax = AddFax(doc, *message);
        // The file has to exist at the path the fax record names before the fax is opened. Its
        // three pages are what the "of 3" titles and the page counts in the tests rest on.
        EXPECT_TRUE(kx::test::writeFaxTiff(fax->m_strFaxFilename, 3));
        m_pFrame = new CComponentFrame(*message,
                                       {[this](WORD nIDResource) {
                                            return CFaxFrame::CreateTemplate(
                                                {m_app->GetSettings(), m_app->GetResources()},
                                                nIDResource);
                                        },
                                        nullptr},
                                       *m_app, *m_app);
        EXPECT_TRUE(m_pFrame->Load());
        return fax;
    }
    void TearDown() override
    {
        // The viewer was built on m_app, so it goes before the base class tears its own part down.
        // The pointer is null when a test has already destroyed the frame itself.
        if (m_pFrame)
            m_pFrame->DestroyWindow();
        WindowsTest::TearDown();
    }
    // Gives null when no child is active or the active one is no fax frame, so callers assert on
    // the result before using it.
    CFaxFrame* ActiveFax() const { return dynamic_cast<CFaxFrame*>(m_pFrame->MDIGetActive()); }
    // Keeps the ampersands of the mnemonics and the order from left to right, so a comparison also
    // catches a pop-up inserted in the wrong place.
    std::vector<std::string> MenuBarTexts() const
    {
        std::vector<std::string> texts;
        for (QAction* action : m_pFrame->GetMainWindow()->menuBar()->actions())
            texts.push_back(action->text().toStdString());
        return texts;
    }
    static void SetAnnotation(std::optional<std::vector<BYTE>> value)
    {
        // No flag is passed on as an empty byte list; the registry call is made either way, not
        // skipped.
        if (value)
            kxhelpSetRegistryLocalBinary("\\FaxAnnotation", "Annotation", *value);
        else
            kxhelpSetRegistryLocalBinary("\\FaxAnnotation", "Annotation", {});
    }

    CComponentFrame* m_pFrame = nullptr;
};

} // namespace

TEST_F(FaxFrameTest, AnnotationFlagChoosesTemplateToolBarAndMenu)
{
    const std::vector<std::string> viewer = {"&Message", "&Part", "&View"};
    struct Case
    {
        std::optional<std::vector<BYTE>> flag;
        bool bAnnotation;
    };
    // The 0x80 row shows that a first byte other than 1 also switches the tools on, so the test is
    // for non-zero and not for the lowest bit.
    const Case cases[] = {
        {std::nullopt, false},
        {std::vector<BYTE>{0, 0, 0, 0}, false},
        {std::vector<BYTE>{1, 0, 0, 0}, true},
        {std::vector<BYTE>{0x80, 0, 0, 0}, true},
        // Only the first byte counts.
        {std::vector<BYTE>{0, 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        // Makes a distinct trace number from the first two bytes: {1, 0, 0, 0} gives 1000, {0, 1,
        // 1, 1} gives 1, and no flag gives -1. A flag in this table therefore needs at least two
        // bytes, or at() throws.
        SCOPED_TRACE(c.flag ? int(c.flag->at(0)) * 1000 + c.flag->at(1) : -1);
        SetAnnotation(c.flag);
        CFax* fax = MakeFax();
        // The template is settled once the viewer is loaded, before a fax is open, which is why
        // each case needs a viewer of its own.
        EXPECT_EQ(m_pFrame->GetFaxTemplate()->GetResourceId(),
                  c.bAnnotation ? IDR_FAX_ANNOTATION_TEMPLATE : IDR_FAX_TEMPLATE);
        EXPECT_EQ(MenuBarTexts(), viewer);
        ASSERT_NE(m_pFrame->OpenFax(*fax), nullptr);
        CFaxFrame* child = ActiveFax();
        ASSERT_NE(child, nullptr);
        QToolBar* bar = child->GetToolBar().GetWidget();
        ASSERT_NE(bar, nullptr);
        // actions() counts separators along with buttons, so a separator added to the tool bar
        // resource changes these numbers too.
        EXPECT_EQ(bar->actions().size(), c.bAnnotation ? 19 : 11);
        EXPECT_EQ(child->GetToolBar().GetButton(ID_FAX_TOOL_SELECT) != nullptr, c.bAnnotation);
        // The fax pop-ups follow the viewer menu's first item.
        std::vector<std::string> composed = {"&Message", "&Fax", "P&age"};
        if (c.bAnnotation)
            composed.push_back("A&nnotation");
        // With the flag on this gives six menus, &Message, &Fax, P&age, A&nnotation, &Part, &View;
        // with it off, five.
        composed.insert(composed.end(), {"&Part", "&View"});
        EXPECT_EQ(MenuBarTexts(), composed);
        EXPECT_EQ(child->GetFaxDocument()->GetTitle(), "Fax 1 - Page 1 of 3");

        // Closing the fax gives the viewer its own menu back.
        ASSERT_TRUE(child->SendMessage(WM_CLOSE) == 0);
        EXPECT_EQ(MenuBarTexts(), viewer);
        EXPECT_TRUE(m_pFrame->GetOpenDocuments().empty());
        // The next MakeFax overwrites the pointer, so this viewer must be destroyed here; clearing
        // it keeps TearDown from destroying the last one a second time.
        m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
    }
}

TEST_F(FaxFrameTest, TheUserSwitchesTheAnnotationToolsFromTheFaxMenu)
{
    SetAnnotation(std::nullopt);
    CFax* fax = MakeFax();
    ASSERT_NE(m_pFrame->OpenFax(*fax), nullptr);
    CFaxFrame* child = ActiveFax();
    ASSERT_NE(child, nullptr);
    CScriptedMessageBoxes boxes;
    // Starts with the flag off, so the first command turns it on and the second turns it off
    // again, with the same fax open throughout.
    for (bool bOn : {true, false}) {
        SCOPED_TRACE(bOn);
        // The answer must be queued first, because the message box comes up while OnCommand is
        // still running.
        boxes.Answer({IDOK});
        ASSERT_TRUE(m_pFrame->OnCommand(ID_FAX_ANNOTATION_TOOLS));
        EXPECT_EQ(CFaxFrame::IsAnnotationOn(m_app->GetSettings()), bOn);
        EXPECT_EQ(boxes.ShownIds().back(), UINT(IDS_FAX_ANNOTATION_CHANGED));
        // Asks the child for the state of its menu item: the check mark must follow the stored
        // flag, 1 for on and 0 for off.
        CCmdUI update(ID_FAX_ANNOTATION_TOOLS);
        ASSERT_TRUE(child->OnUpdateCommand(update));
        EXPECT_EQ(update.GetCheck(), std::optional<int>(bOn ? 1 : 0));
    }
}

TEST_F(FaxFrameTest, ViewerCommandsAndToolBarActOnTheFax)
{
    // The select and line tools used below are on the tool bar only when the flag is on.
    SetAnnotation(std::vector<BYTE>{1, 0, 0, 0});
    CFax* fax = MakeFax();
    ASSERT_NE(m_pFrame->OpenFax(*fax), nullptr);
    CFaxFrame* child = ActiveFax();
    ASSERT_NE(child, nullptr);
    CFaxDocument* document = child->GetFaxDocument();

    // Sent to the viewer, not to the child, so page 2 is reached only if the viewer routes the
    // command on to its active fax. The button then takes the other way, from page 2 to 3.
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FAX_NEXT_PAGE, 0), 0);
    EXPECT_EQ(document->GetTitle(), "Fax 1 - Page 2 of 3");
    child->GetToolBar().GetButton(ID_FAX_NEXT_PAGE)->trigger();
    EXPECT_EQ(document->GetTitle(), "Fax 1 - Page 3 of 3");

    // The idle update enables and checks the buttons from the fax's state.
    m_pFrame->RunIdleUpdate();
    // The fax is on page 3 of 3 by now, so there is no next page but there is a previous one.
    EXPECT_FALSE(child->GetToolBar().GetButton(ID_FAX_NEXT_PAGE)->isEnabled());
    EXPECT_TRUE(child->GetToolBar().GetButton(ID_FAX_PREV_PAGE)->isEnabled());
    EXPECT_TRUE(child->GetToolBar().GetButton(ID_FAX_TOOL_SELECT)->isChecked());
    // Choosing one tool must release the other; the check marks are read after another idle update
    // because that is what carries the state to the buttons.
    child->GetToolBar().GetButton(ID_FAX_TOOL_LINE)->trigger();
    m_pFrame->RunIdleUpdate();
    EXPECT_TRUE(child->GetToolBar().GetButton(ID_FAX_TOOL_LINE)->isChecked());
    EXPECT_FALSE(child->GetToolBar().GetButton(ID_FAX_TOOL_SELECT)->isChecked());

    // Tool tips follow the setting when the viewer updates them.
    QAction* zoom = child->GetToolBar().GetButton(ID_FAX_ZOOM_IN);
    EXPECT_EQ(zoom->toolTip(), "Zoom In");
    kxhelpSetConfigInt("", "ToolTips", 0);
    // The open child is told of the changed setting through this call; the test does not expect
    // the configuration write alone to reach it.
    m_pFrame->UpdateToolTips();
    EXPECT_FALSE(child->GetToolBar().GetToolTips());
    EXPECT_TRUE(zoom->statusTip().isEmpty());
    kxhelpSetConfigInt("", "ToolTips", 1);
    m_pFrame->UpdateToolTips();
    EXPECT_EQ(zoom->toolTip(), "Zoom In");
}

TEST_F(FaxFrameTest, CloseQuestionKeepsTheFaxOnCancelAndSavesOnYes)
{
    CFax* fax = MakeFax();
    ASSERT_NE(m_pFrame->OpenFax(*fax), nullptr);
    CFaxFrame* child = ActiveFax();
    ASSERT_NE(child, nullptr);
    // Deleting a page gives the document an unsaved change, without which there would be nothing
    // to ask about on closing.
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FAX_DELETE_PAGE, 0), 0);
    EXPECT_EQ(child->GetFaxDocument()->GetTitle(), "Fax 1 - Page 1 of 2");
    // Taken while the window exists, since the child pointer must not be used once the close
    // succeeds; looking the handle up tells whether the window is still there.
    const HWND hChild = child->GetSafeHwnd();

    CScriptedMessageBoxes boxes;
    boxes.Answer({IDCANCEL});
    child->SendMessage(WM_CLOSE);
    ASSERT_NE(CWnd::FromHandle(hChild), nullptr);
    EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{IDS_FAX_SAVE_QUESTION});
    EXPECT_EQ(child->GetFaxDocument()->GetVisiblePages(), 2);
    // The deletion lives only in the open document so far: it shows two pages while the file still
    // has three.
    EXPECT_EQ(kx::test::tiffPageCount(fax->m_strFaxFilename), 3);

    boxes.Answer({IDYES});
    child->SendMessage(WM_CLOSE);
    EXPECT_EQ(CWnd::FromHandle(hChild), nullptr);
    // Yes writes the document back before the window goes, so the file drops from three pages to
    // two.
    EXPECT_EQ(kx::test::tiffPageCount(fax->m_strFaxFilename), 2);
    EXPECT_TRUE(m_pFrame->GetOpenDocuments().empty());
}
