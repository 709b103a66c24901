// The masked edit on a real line edit, driven by key scripts.
#include "platform/win/ui/MessageBeep.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/WaitFor.h"
#include "tests/uisupport/UiTestFixture.h"
#include "windows/CPicEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

namespace {

// Runs a key script: characters are typed; <BS>, <DEL>, <INS>, <HOME>, <END>, <L>, <R> press
// those keys; <@n> puts the caret at position n.
void RunScript(QLineEdit* pEdit, const QString& script)
{
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script[i] != u'<') {
            QTest::keyClick(pEdit, script[i].toLatin1());
            continue;
        }
        const qsizetype end = script.indexOf(u'>', i);
        const QString token = script.mid(i + 1, end - i - 1);
        i = end;
        static const QHash<QString, Qt::Key> keys = {
            {"BS", Qt::Key_Backspace}, {"DEL", Qt::Key_Delete}, {"INS", Qt::Key_Insert},
            {"HOME", Qt::Key_Home},    {"END", Qt::Key_End},    {"L", Qt::Key_Left},
            {"R", Qt::Key_Right}};
        if (token.startsWith(u'@'))
            pEdit->setCursorPosition(token.mid(1).toInt());
        else
            QTest::keyClick(pEdit, keys.value(token));
    }
}

class PicEditTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        auto* pLayout = new QVBoxLayout(&m_window);
        m_pBefore = new QLineEdit(&m_window);
        m_pEdit = new QLineEdit(&m_window);
        m_pAfter = new QLineEdit(&m_window);
        pLayout->addWidget(m_pBefore);
        pLayout->addWidget(m_pEdit);
        pLayout->addWidget(m_pAfter);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(kx::test::waitFor([this] { return m_window.isActiveWindow(); }));
        m_pic.Attach(m_pEdit);
    }

    QWidget m_window;
    QLineEdit* m_pBefore = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QLineEdit* m_pAfter = nullptr;
    CPicEdit m_pic{CResourceModuleStack::Process()};
};

TEST_F(PicEditTest, KeyScriptsShapeTheDisplay)
{
    struct Case
    {
        const char* mask;
        std::optional<const char*> data;    // SetData before the script
        std::optional<const char*> display; // SetString before the script
        const char* script;
        const char* expected;
        int beeps;
    };
    const Case cases[] = {
        // '-' is a placeholder: the seventh digit takes it and the last position stays empty.
        {"(999) 999-9999", {}, {}, "1234567890", "(123) 4567890 ", 0},
        {"(999) 999/-9999", {}, {}, "1234567890", "(123) 456-7890", 0},
        // A letter at a digit position is dropped in silence; past the last placeholder beeps.
        {"(999) 999/-9999", {}, {}, "12a", "(12 )    -    ", 0},
        {"99", {}, {}, "123", "12", 1},
        // A full field in insert mode beeps and keeps its text; overwrite mode replaces.
        {"999", "123", {}, "<HOME>4", "123", 1},
        {"999", "123", {}, "<INS><HOME>4", "423", 0},
        {"9999", "12", {}, "<HOME>5", "512 ", 0},
        // Backspace at the first placeholder and Delete on a literal change nothing.
        {"(999) 999-9999", "123", {}, "<HOME><BS>", "(123)         ", 0},
        {"(999) 999-9999", "123", {}, "<@4><DEL>", "(123)         ", 0},
        // Deleting pulls the later characters left across literals.
        {"99/-99", "1234", {}, "<@4><BS>", "12-4 ", 0},
        {"99/-99", "1234", {}, "<@1><DEL>", "13-4 ", 0},
        {"99/-99", "1234", {}, "<HOME><R><R>9", "12-34", 1},
        {"99/-99", "1234", {}, "<INS><HOME><R><R>9", "12-94", 0},
        {"LLUU", {}, {}, "AbcD", "abCD", 0},
        {"///99", {}, {}, "5", "/95", 0},
        // A display longer or shorter than the mask is never read or written outside it.
        {"999", {}, "1234567", "<HOME>9", "1234567", 1},
        {"999", {}, "", "<HOME>5", "5", 0},
        {"999", {}, "1", "<@1><BS>", "   ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.script);
        CPicEdit pic(CResourceModuleStack::Process());
        pic.Attach(m_pEdit);
        pic.SetMask(QString::fromLatin1(c.mask));
        if (c.data) {
            ASSERT_TRUE(pic.SetData(QString::fromLatin1(*c.data)));
        }
        if (c.display)
            pic.SetString(QString::fromLatin1(*c.display));
        const int beepsBefore = MessageBeepCount();
        RunScript(m_pEdit, QString::fromLatin1(c.script));
        EXPECT_EQ(m_pEdit->text().toStdString(), c.expected);
        EXPECT_EQ(pic.GetDisplay().toStdString(), c.expected);
        EXPECT_EQ(MessageBeepCount() - beepsBefore, c.beeps);
    }
}

TEST_F(PicEditTest, DataSkipsRefusedCharactersAndReadsBackTrimmed)
{
    ASSERT_TRUE(m_pic.SetMask(0));
    ASSERT_TRUE(m_pic.SetData("12x4567"));
    EXPECT_EQ(m_pEdit->text(), "(12 ) 4567    ");
    EXPECT_EQ(m_pic.GetData(), "12 4567    ");
    EXPECT_EQ(m_pic.GetData(TRUE), "12 4567");
    char buffer[4];
    EXPECT_EQ(m_pic.GetData(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "12 ");
    EXPECT_FALSE(m_pic.SetData("1", -1));
    EXPECT_FALSE(m_pic.SetData("1", 14));
    EXPECT_FALSE(m_pic.SetMask(7));
    EXPECT_EQ(m_pEdit->text(), "(12 ) 4567    ");
    EXPECT_TRUE(m_pic.SetPromptChar(u'_'));
    EXPECT_EQ(m_pEdit->text(), "(12_) 4567____");
    EXPECT_EQ(m_pic.GetData(TRUE), "12 4567");
    EXPECT_FALSE(m_pic.SetPromptChar(QChar()));
}

TEST_F(PicEditTest, TabWalksTheNumberSectionsThenLeaves)
{
    m_pic.SetMask(1); // "(999) 999-9999 [9999]"
    m_pBefore->setFocus();
    QTest::keyClick(m_pBefore, Qt::Key_Tab);
    ASSERT_TRUE(m_pEdit->hasFocus());
    EXPECT_EQ(m_pEdit->cursorPosition(), 1); // section 1, just after '('
    QTest::keyClick(m_pEdit, Qt::Key_Tab);
    EXPECT_EQ(m_pEdit->cursorPosition(), 12);
    QTest::keyClick(m_pEdit, Qt::Key_Backtab);
    EXPECT_EQ(m_pEdit->cursorPosition(), 1);
    QTest::keyClick(m_pEdit, Qt::Key_Backtab); // section 0 holds no placeholder
    EXPECT_TRUE(m_pEdit->hasFocus());
    QTest::keyClick(m_pEdit, Qt::Key_Tab);
    QTest::keyClick(m_pEdit, Qt::Key_Tab);
    QTest::keyClick(m_pEdit, Qt::Key_Tab);
    EXPECT_TRUE(m_pAfter->hasFocus());
}

TEST_F(PicEditTest, InputMethodIsClosedInTheFieldAndItsTextRefusedWithAWarning)
{
    ScopedModule module("kexora.kxr");
    ASSERT_TRUE(module.Loaded());
    CScriptedMessageBoxes boxes;
    m_pic.SetMask("999");
    m_pBefore->setFocus();
    ASSERT_TRUE(m_pBefore->testAttribute(Qt::WA_InputMethodEnabled));
    m_pEdit->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(m_pEdit->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodEvent compose;
    compose.setCommitString(QString::fromUtf8("\u65e5\u672c"));
    QApplication::sendEvent(m_pEdit, &compose);
    EXPECT_EQ(m_pEdit->text(), "   ");
    ASSERT_EQ(boxes.ShownIds().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Icon(), MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Shown()[0].strText,
              "Please do not enter double-byte characters in this field.");
    m_pAfter->setFocus();
    EXPECT_TRUE(m_pEdit->testAttribute(Qt::WA_InputMethodEnabled));
}

} // namespace
