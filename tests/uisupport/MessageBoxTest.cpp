// Message boxes by string id: the module's text, the caption rules, the scripted presenter that
// tests use, and the QMessageBox that the program shows.
#include "UiTestFixture.h"
#include "platform/win/Wait.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "resources/module/ResourceIds.h"
#include "tests/support/CScriptedMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

namespace {

// Drives MessageBoxId and MessageBoxText in two ways. While a CScriptedMessageBoxes is in scope it
// records each request and answers it at once, so the tests can inspect text, caption and owner
// afterwards. Without one, a real QMessageBox runs its own modal loop and a timer has to press its
// button. Texts given by id come from the module that the fixture holds loaded for each test.
constexpr const char* kSkinsText =
    "The phone skins could not be loaded.  Please re-install the application.";

class MessageBoxTest : public UiTest
{
protected:
    // Loaded while the fixture is constructed, before SetUp() runs, and freed when it is
    // destroyed. A constructor cannot carry an ASSERT, so tests that need the module's strings
    // check Loaded() first.
    ScopedModule m_module{"kexora.kxr"};
};

} // namespace

TEST_F(MessageBoxTest, ShowsTheModuleTextAndAnswersFromTheScript)
{
    ASSERT_TRUE(m_module.Loaded());
    CScriptedMessageBoxes boxes;
    // One answer for three boxes. IDNO is not the default of a plain MB_YESNO, so getting it from
    // the first box shows that the script was used.
    boxes.Answer({IDNO});
    EXPECT_EQ(MessageBoxId(nullptr, IDS_QUERY_NO_LINE, 0, MB_YESNO | MB_ICONQUESTION), IDNO);
    // With the script used up, the default button answers.
    EXPECT_EQ(MessageBoxId(nullptr, IDS_SKINS_NOT_LOADED, 0, MB_YESNO | MB_DEFBUTTON2), IDNO);
    // With no MB_DEFBUTTON flag the first button is the default, here Retry.
    EXPECT_EQ(MessageBoxText(nullptr, "free text", 0, MB_RETRYCANCEL), IDRETRY);

    // A box with free text is recorded under id 0, so it keeps its place in the order of ids.
    EXPECT_EQ(boxes.ShownIds(), (std::vector<UINT>{IDS_QUERY_NO_LINE, IDS_SKINS_NOT_LOADED, 0}));
    const MessageBoxRequest& first = boxes.Shown()[0];
    EXPECT_EQ(first.Buttons(), MB_YESNO);
    EXPECT_EQ(first.Icon(), MB_ICONQUESTION);
    // A search backwards from position 0 can match only at the start, so this tests the beginning
    // and leaves the rest of the message open.
    EXPECT_EQ(first.strText.rfind("No telephone line is available", 0), 0u);
    EXPECT_EQ(boxes.Shown()[1].strText, kSkinsText);
    EXPECT_EQ(boxes.Shown()[2].strText, "free text");
}

TEST_F(MessageBoxTest, CaptionFromIdElseOwnerElseApplicationTitle)
{
    ASSERT_TRUE(m_module.Loaded());
    CWidgetWnd visible;
    ASSERT_TRUE(visible.CreateVisible(std::make_unique<QWidget>(), "Mailbox 3"));
    CWnd hidden;
    // The window is never visible, yet its name still serves as caption for boxes it owns.
    ASSERT_TRUE(hidden.CreateHidden("CallHandlerWindow"));

    // The fourth row has both an owner with a title and a caption id, and the id wins. Caption id
    // 0 means none was given.
    const struct
    {
        CWnd* owner;
        UINT captionId;
        const char* caption;
    } cases[] = {
        {nullptr, 0, "Marbek Kexora"},
        {&visible, 0, "Mailbox 3"},
        {&hidden, 0, "CallHandlerWindow"},
        {&visible, IDS_MEDIA_NOT_STARTED,
         "The telephony media system could not be started.  Please re-install the application."},
        {nullptr, IDS_APPLICATION_TITLE, "Marbek Kexora"},
    };
    CScriptedMessageBoxes boxes;
    for (const auto& c : cases) {
        // Each case goes through both functions, so case n leaves its requests at 2n and 2n + 1:
        // case 3 is at 6 and 7.
        MessageBoxId(c.owner, IDS_SKINS_NOT_LOADED, c.captionId, MB_OK);
        MessageBoxText(c.owner, "text", c.captionId, MB_OK);
    }
    // Fatal on purpose, because the loop below indexes the requests by this count.
    ASSERT_EQ(boxes.Shown().size(), 2 * std::size(cases));
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].caption);
        EXPECT_EQ(boxes.Shown()[2 * n].strCaption, cases[n].caption);
        EXPECT_EQ(boxes.Shown()[2 * n + 1].strCaption, cases[n].caption);
        EXPECT_EQ(boxes.Shown()[2 * n].pOwner, cases[n].owner);
    }
}

TEST_F(MessageBoxTest, ScriptEndsWithItsScope)
{
    CScriptedMessageBoxes outer;
    {
        // The inner script takes over from the outer one until the block ends; its destructor puts
        // the outer one back in charge. The box shown inside must not appear in the outer record.
        CScriptedMessageBoxes inner;
        MessageBoxText(nullptr, "inner", 0, MB_OK);
        EXPECT_EQ(inner.Shown().size(), 1u);
    }
    MessageBoxText(nullptr, "outer", 0, MB_OK);
    ASSERT_EQ(outer.Shown().size(), 1u);
    EXPECT_EQ(outer.Shown()[0].strText, "outer");
}

// The program's box: the buttons the flags ask for, the one pressed as the result.
TEST_F(MessageBoxTest, QtBoxAnswersTheButtonPressed)
{
    ASSERT_TRUE(m_module.Loaded());
    // Escape yields the Cancel button where there is one, and OK where that is the only button.
    const struct
    {
        UINT type;
        QMessageBox::StandardButton press; // NoButton: Escape
        int result;
        QString icon;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, "question"},
        {MB_YESNOCANCEL, QMessageBox::NoButton, IDCANCEL, ""},
        {MB_OK | MB_ICONEXCLAMATION, QMessageBox::NoButton, IDOK, "warning"},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND, QMessageBox::Ignore, IDIGNORE, "critical"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        bool pressed = false;
        QString shownText;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        // The box runs its own loop: press its button from a timer once it is up.
        QTimer timer;
        // The timer repeats because a tick may come before the box is up; such a tick returns and
        // the next one tries again.
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The second condition keeps a later tick from pressing again while the box is
            // closing.
            if (!box || pressed)
                return;
            pressed = true;
            // Text and icon are copied out before the press, while the box is still open;
            // MessageBoxId hands back only the button.
            shownText = box->text();
            shownIcon = box->icon();
            if (c.press == QMessageBox::NoButton) {
                // sendEvent delivers before it returns, so the event can live on the stack.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
            } else
                box->button(c.press)->click();
        });
        timer.start();
        // Blocks until the timer has pressed a button; the ticks are delivered by the box's own
        // loop.
        EXPECT_EQ(MessageBoxId(nullptr, IDS_SKINS_NOT_LOADED, 0, c.type), c.result);
        // Shows that a real QMessageBox was up and that the result did not come from elsewhere.
        EXPECT_TRUE(pressed);
        EXPECT_EQ(shownText, kSkinsText);
        const QMessageBox::Icon expected = c.icon == "question"   ? QMessageBox::Question
                                           : c.icon == "warning"  ? QMessageBox::Warning
                                           : c.icon == "critical" ? QMessageBox::Critical
                                                                  : QMessageBox::NoIcon;
        EXPECT_EQ(shownIcon, expected);
    }
}
