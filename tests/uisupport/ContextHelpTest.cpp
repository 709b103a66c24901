// Context help of dialogs, pages and sheets: the help-id tables, labels without id, and the
// help window that shows a topic or the index.
#include "UiTestFixture.h"
#include "platform/win/ui/CDialogControls.h"
#include "testdata/UiTestIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/WaitFor.h"
#include "uisupport/CContextHelpDialog.h"
#include "uisupport/CContextHelpPropertyPage.h"
#include "uisupport/CContextHelpPropertySheet.h"
#include "uisupport/CHaldenApp.h"
#include "uisupport/CHelpWindow.h"

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QTextBrowser>
#include <set>

namespace {

// Requests for help are sent to dialogs, pages and sheets, as WM_HELP messages or as Qt events,
// and the tests then look at which page the one help window shows. A control's id is looked up in
// the id tables below, which give a topic id, and that topic is read from a small help file the
// fixture writes. The window is reached through CHelpWindow::Current(), state shared by the tests,
// so it is closed after a check and again in TearDown. The last tests load help files directly,
// the program's own and broken ones.
constexpr DWORD kNameTopic = 501;
constexpr DWORD kMailboxTopic = 502;
constexpr DWORD kNoTopic = 599; // listed in a table, missing in the file

// Pairs of control id and topic id, ended by a pair of zeros. IDCANCEL is left out, so that a
// request for it shows what happens to a control the table does not know.
const DWORD kDialogHelpIds[] = {IDC_NAME, kNameTopic, IDC_NUMBER, kNoTopic, 0, 0};
const DWORD kPageHelpIds[] = {IDC_MAILBOX, kMailboxTopic, 0, 0};

class CHelpTestDialog : public CContextHelpDialog
{
public:
    CHelpTestDialog() : CContextHelpDialog(IDD_HELP_DIALOG) {}
    // The table has static storage, so the pointer stays valid for as long as a dialog may ask.
    const DWORD* GetHelpIds() const override { return kDialogHelpIds; }
};

class CHelpTestPage : public CContextHelpPropertyPage
{
public:
    CHelpTestPage() : CContextHelpPropertyPage(IDD_HELP_PAGE) {}
    const DWORD* GetHelpIds() const override { return kPageHelpIds; }
};

class ContextHelpTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its dialog resources.
        ASSERT_TRUE(m_module.Loaded());
        const std::string file = path("test.help");
        // Mailbox has its id in hexadecimal, 0x1F6 = 256 + 240 + 6 = 502, which is kMailboxTopic;
        // the others are decimal. Mailbox also stands before Address, so that an index sorted by
        // title differs from the order in the file. 599 is missing on purpose.
        writeFile(file, "# test help\n@index Test Help\n<p>All topics.</p>\n"
                        "@topic 0x1F6 Mailbox\n<p>The mailbox number.</p>\n"
                        "@topic 503 Address\n<p>Where it goes.</p>\n"
                        "@control 501 Name\n<p>Type the name.</p>\n");
        m_app.SetHelpFilePath(file);
    }

    // A window left open by a failed test would be found by Current() in the next one.
    void TearDown() override { closeHelp(); }

    static void closeHelp()
    {
        if (CHelpWindow* window = CHelpWindow::Current())
            window->close();
    }

    // What the help window shows after a request: a topic's id, 0 for the index, -1 for none.
    static long shown()
    {
        // The id is read before closeHelp(), after which the window must not be used. The index
        // has no context id, hence value_or(0). As the window is closed here, a second call
        // without a new request gives -1.
        const CHelpWindow* window = CHelpWindow::Current();
        const long result = !window ? -1 : static_cast<long>(window->ShownContextId().value_or(0));
        closeHelp();
        return result;
    }

    // Labels without id share IDC_STATIC, so GetDlgItem could not tell them apart; the text does.
    // It is compared as written in the resource, with the ampersand: "&Name:". The first match is
    // returned, null if there is none.
    static QWidget* labelWithText(const CWidgetWnd& wnd, const QString& text)
    {
        for (QWidget* child : wnd.GetWidget()->findChildren<QWidget*>()) {
            if (CDialogControls::ControlId(child) == IDC_STATIC &&
                CDialogControls::GetText(child) == text)
                return child;
        }
        return nullptr;
    }

    // Sends the request as Windows does, with the item's handle and id. For a label the id is just
    // IDC_STATIC, so the handle is what tells which label was meant. SendMessage returns after the
    // message is handled, so the structure may live on the stack.
    static void sendHelp(CWnd& wnd, QWidget* item)
    {
        HELPINFO info;
        info.hItemHandle = item;
        info.iCtrlId = CDialogControls::ControlId(item);
        EXPECT_EQ(wnd.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 0);
    }

    // Members are built in this order and destroyed in reverse: the module is loaded before the
    // application object is given the resource stack, and outlives it.
    ScopedModule m_module{"uitest.kxr"};
    CHaldenApp m_app{CResourceModuleStack::Process()};
};

} // namespace

// The label "Two" leads to IDC_NUMBER, which the table maps to 599; the file has no such topic, so
// the index opens and shown() gives 0. That differs from -1, where no window opens.
TEST_F(ContextHelpTest, DialogLooksControlsUpAndLabelsAskForTheNextControl)
{
    CHelpTestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    const struct
    {
        const char* label; // a label without id, or null for the control of `id`
        int id;
        long topic;
    } cases[] = {
        {nullptr, IDC_NAME, kNameTopic},
        {"&Name:", 0, kNameTopic}, // the label before the name field
        {"Two", 0, 0},             // skips the second label; its field has no topic: index
        {nullptr, IDCANCEL, 0},    // not in the table: index
        {"Before OK", 0, -1},      // the OK button has no help
        {"Last", 0, -1},           // nothing follows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label ? c.label : std::to_string(c.id).c_str());
        QWidget* item = c.label ? labelWithText(dialog, c.label) : dialog.GetDlgItem(c.id);
        ASSERT_NE(item, nullptr);
        sendHelp(dialog, item);
        EXPECT_EQ(shown(), c.topic);
    }
}

TEST_F(ContextHelpTest, HelpPointerAndF1BecomeHelpRequests)
{
    CHelpTestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // This flag asks for the title bar's help button, whose pointer mode produces the WhatsThis
    // event sent below.
    EXPECT_TRUE(dialog.GetWidget()->windowFlags() & Qt::WindowContextHelpButtonHint);

    QWidget* label = labelWithText(dialog, "&Name:");
    QHelpEvent whatsThis(QEvent::WhatsThis, QPoint(1, 1), label->mapToGlobal(QPoint(1, 1)));
    // sendEvent delivers at once, so the result can be checked without running the event loop. The
    // label has no topic of its own; 501 comes from the name field after it.
    QApplication::sendEvent(label, &whatsThis);
    EXPECT_EQ(shown(), static_cast<long>(kNameTopic));

    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(dialog.GetDlgItem(IDC_NAME), &f1);
    EXPECT_EQ(shown(), static_cast<long>(kNameTopic));

    // A right click shows no menu: the dialog answers it and nothing opens.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    // An ignored context menu event would travel on to the parent widgets, so acceptance shows
    // that it was answered on the way. The last check makes sure the click was not taken for a
    // help request.
    QApplication::sendEvent(dialog.GetDlgItem(IDC_NAME), &menu);
    EXPECT_TRUE(menu.isAccepted());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(shown(), -1);
}

TEST_F(ContextHelpTest, SheetPassesRequestsToTheShowingPage)
{
    // Declared before the sheet, which is given a pointer to it: the sheet is destroyed first,
    // while the page still exists.
    CHelpTestPage page;
    CContextHelpPropertySheet sheet(std::string("Properties"), nullptr, 0);
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(page.IsWindow());

    // The message goes to the sheet, yet the answer comes from the page's table, which is the one
    // that lists IDC_MAILBOX.
    sendHelp(sheet, page.GetDlgItem(IDC_MAILBOX));
    EXPECT_EQ(shown(), static_cast<long>(kMailboxTopic));
    // The sheet's own buttons are in no page's table.
    sendHelp(sheet, sheet.GetDlgItem(IDOK));
    // 0 and not -1: a button asked directly brings up the index, as IDCANCEL does in the dialog.
    EXPECT_EQ(shown(), 0);

    QHelpEvent whatsThis(QEvent::WhatsThis, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(page.GetDlgItem(IDC_MAILBOX), &whatsThis);
    EXPECT_EQ(shown(), static_cast<long>(kMailboxTopic));
    EXPECT_EQ(CContextHelp::LookUp(IDC_MAILBOX, page.GetHelpIds()), kMailboxTopic);
}

TEST_F(ContextHelpTest, HelpWindowShowsTopicOrIndex)
{
    ASSERT_TRUE(CHelpWindow::ShowTopic(m_app.GetResources(), m_app.GetHelpFilePath(), kNameTopic));
    CHelpWindow* window = CHelpWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PageTitle(), "Name");
    EXPECT_TRUE(window->PageText().contains("Type the name."));

    // An unknown id is no failure: the call succeeds and shows the index in place of the topic.
    ASSERT_TRUE(CHelpWindow::ShowTopic(m_app.GetResources(), m_app.GetHelpFilePath(), 4242));
    EXPECT_EQ(CHelpWindow::Current(), window); // one window, its page replaced
    EXPECT_FALSE(window->ShownContextId().has_value());
    EXPECT_EQ(window->PageTitle(), "Test Help");
    // The index lists the topics of windows and dialogs by title, not those of single controls.
    const QString index = window->PageText();
    // Topic 501 is a @control entry and so stays out of the index. The search covers the page's
    // whole text, so no other title in the test file may contain "Name".
    EXPECT_FALSE(index.contains("Name"));
    EXPECT_LT(index.indexOf("Address"), index.indexOf("Mailbox"));
    // indexOf gives -1 for a missing text, which would pass the comparison above as well; this
    // check rules that out.
    EXPECT_GT(index.indexOf("Address"), 0);
}

TEST_F(ContextHelpTest, EscapeClosesTheHelpWindow)
{
    ASSERT_TRUE(CHelpWindow::ShowTopic(m_app.GetResources(), m_app.GetHelpFilePath(), kNameTopic));
    CHelpWindow* window = CHelpWindow::Current();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    // The page has the keyboard; what it leaves goes to the window.
    auto* page = window->findChild<QTextBrowser*>();
    ASSERT_NE(page, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the text browser, not to the window: Qt hands a key event on to the parent when the
    // widget leaves it unaccepted.
    QApplication::sendEvent(page, &escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(CHelpWindow::Current(), nullptr);
}

TEST_F(ContextHelpTest, HelpAskedForInAModalDialogStandsOverItAndTakesInput)
{
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, unlike exec(), so the test can go on while the dialog is modal.
    modal.show();
    ASSERT_TRUE(kx::test::waitFor([&] { return QApplication::activeModalWidget() == &modal; }));
    ASSERT_TRUE(CHelpWindow::ShowTopic(m_app.GetResources(), m_app.GetHelpFilePath(), kNameTopic));
    CHelpWindow* window = CHelpWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    // Qt lets the children of a modal dialog take input and blocks unrelated windows.
    EXPECT_EQ(window->parentWidget(), &modal) << "else the dialog's modality blocks it";
    // The dialog deletes its children when it leaves the scope, so the help window is closed while
    // both still exist.
    window->close();
}

TEST_F(ContextHelpTest, ProgramHelpFileHasItsIndexAndTopics)
{
    auto help = CHelpFile::Load("kexora.help");
    ASSERT_TRUE(help) << CHelpFile::toString(help.error());
    EXPECT_EQ(help.value().Index().strTitle, "Kexora Help");
    ASSERT_NE(help.value().Topic(11), nullptr);
    EXPECT_EQ(help.value().Topic(12), nullptr);
    // The index names each topic once.
    std::set<QString> titles;
    for (const auto& [id, topic] : help.value().Topics()) {
        if (topic.bListed) {
            // insert() reports false for a title already in the set; two equal titles could not be
            // told apart in the index.
            EXPECT_TRUE(titles.insert(topic.strTitle).second) << topic.strTitle.toStdString();
        }
    }
    // The Options sheet's pages each have their topic for its Help button.
    for (DWORD id : {7, 8, 9, 10, 13, 14}) {
        // The assertion ends the test on null, which the next line would dereference.
        ASSERT_NE(help.value().Topic(id), nullptr) << id;
        EXPECT_TRUE(help.value().Topic(id)->bListed) << id;
    }
}

TEST_F(ContextHelpTest, BrokenHelpFilesAreReported)
{
    // In turn: a file without an index, an id that is no number, and the id 1 used twice.
    const struct
    {
        const char* text;
        CHelpFile::Error error;
    } cases[] = {
        {"@topic 1 One\n", CHelpFile::Error::NoIndex},
        {"@index I\n@topic one One\n", CHelpFile::Error::BadTopic},
        {"@index I\n@topic 1 One\n@topic 1 Again\n", CHelpFile::Error::BadTopic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = path("broken.help");
        writeFile(file, c.text);
        auto help = CHelpFile::Load(file);
        ASSERT_FALSE(help);
        EXPECT_EQ(help.error(), c.error);
    }

    ScopedModule texts("kexora.kxr");
    // Must exist before ShowIndex, so that the message about the missing file is recorded here and
    // can be checked for the file's name.
    CScriptedMessageBoxes boxes;
    EXPECT_FALSE(CHelpWindow::ShowIndex(m_app.GetResources(), path("missing.help")));
    EXPECT_EQ(CHelpWindow::Current(), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].strText.find("missing.help"), std::string::npos);
}
