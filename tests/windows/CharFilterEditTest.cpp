// The character-filter edits on real line edits with the test skin's sets.
#include "platform/kxhelp/CKxHelpSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "tests/support/WaitFor.h"
#include "tests/uisupport/UiTestFixture.h"
#include "windows/CCharFilterEdit.h"
#include "windows/CPasswordCharEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Types, pastes and composes text into a real line edit and checks what the attached filter lets
// through. The fixture's window holds two line edits: the filter goes on the second, and the first
// is there to take the focus away. Each test creates its own filters over the shared settings and
// resource stack, and calls InstallTestSkin at the point where a character set should become
// available.
class CharFilterEditTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        auto* pLayout = new QVBoxLayout(&m_window);
        m_pOther = new QLineEdit(&m_window);
        m_pEdit = new QLineEdit(&m_window);
        pLayout->addWidget(m_pOther);
        pLayout->addWidget(m_pEdit);
        m_window.show();
        m_window.activateWindow();
        // Activation arrives asynchronously, and the edits receive focus events only in an active
        // window.
        ASSERT_TRUE(kx::test::waitFor([this] { return m_window.isActiveWindow(); }));
    }

    static void InstallTestSkin()
    {
        // A failed ASSERT leaves only this helper, so the calling test goes on.
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Test", "Filename", "testskin.kxr"));
    }

    CKxHelpSettings m_settings;
    CResourceModuleStack& m_resources = CResourceModuleStack::Process();
    // Owns both edits as their parent, so the raw pointers below need no delete.
    QWidget m_window;
    QLineEdit* m_pOther = nullptr;
    QLineEdit* m_pEdit = nullptr;
};

TEST_F(CharFilterEditTest, TypedCharactersPassOnlyWhenInTheSkinsSet)
{
    InstallTestSkin();
    struct Case
    {
        bool bPassword;
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        // Case is ignored, and the character typed is the one inserted.
        {false, "12x", "12x"},
        {true, "abZ", "abZ"},
        // Width is ignored: a full-width digit matches; other double-byte characters do not.
        {false, QString::fromUtf8("\uff15\u65e5"), QString::fromUtf8("\uff15")},
        {false, "a1?", "1"},
        {true, "#*-", "#*"},
        // Backspace passes whatever the set.
        {false, "12\b", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        m_pEdit->clear();
        // Both filters are built but only one is attached, and both are gone before the next case
        // attaches to the same edit.
        CCharFilterEdit number(m_settings, m_resources);
        CPasswordCharEdit password(m_settings, m_resources);
        if (c.bPassword)
            password.Attach(m_pEdit);
        else
            number.Attach(m_pEdit);
        for (const QChar ch : c.typed) {
            // The set "12\b" types 1 and 2 and then erases the 2. Other characters are sent as
            // event text with no key code, since a full-width digit has no key of its own.
            if (ch == u'\b')
                QTest::keyClick(m_pEdit, Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, m_pEdit, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
        }
        EXPECT_EQ(m_pEdit->text(), c.expected);
    }
}

TEST_F(CharFilterEditTest, WithoutTheSetEveryPrintableCharacterIsRefusedButPasteIsNot)
{
    CCharFilterEdit number(m_settings, m_resources); // no skin installed: the set stays empty
    number.Attach(m_pEdit);
    QTest::keyClicks(m_pEdit, "12");
    EXPECT_EQ(m_pEdit->text(), "");
    QApplication::clipboard()->setText("a?b");
    QTest::keyClick(m_pEdit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_pEdit->text(), "a?b");
    // The set is looked for again at the next character.
    InstallTestSkin();
    QTest::keyClicks(m_pEdit, "5");
    // The paste left the cursor at the end, so the 5 lands after the b.
    EXPECT_EQ(m_pEdit->text(), "a?b5");
}

TEST_F(CharFilterEditTest, InputMethodIsClosedWhileFocusedAndComposedTextDropped)
{
    InstallTestSkin();
    CCharFilterEdit number(m_settings, m_resources);
    number.Attach(m_pEdit);
    // Focus goes elsewhere first so that the filtered edit sees a focus-in after Attach.
    m_pOther->setFocus();
    m_pEdit->setFocus();
    EXPECT_FALSE(m_pEdit->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodEvent compose;
    // These are full-width 1 and 2. A typed full-width digit passes the number set, so here the
    // text is dropped for the way it arrives and not for its characters.
    compose.setCommitString(QString::fromUtf8("\uff11\uff12"));
    QApplication::sendEvent(m_pEdit, &compose);
    EXPECT_EQ(m_pEdit->text(), "");
    m_pOther->setFocus();
    EXPECT_TRUE(m_pEdit->testAttribute(Qt::WA_InputMethodEnabled));

    // A field entered with the input method closed leaves it closed.
    m_pEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_pEdit->setFocus();
    m_pOther->setFocus();
    EXPECT_FALSE(m_pEdit->testAttribute(Qt::WA_InputMethodEnabled));
}

} // namespace
