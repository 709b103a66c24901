/*
 * These tests create real dialogs from the test module's templates and look at the Qt widgets that
 * result, driving them with clicks and key events. Modal tests queue their actions on a timer
 * before DoModal, because DoModal blocks and the queued code runs inside its event loop. Modeless
 * tests call Create and act directly. Focus changes may arrive late from the window system, so
 * tests that depend on activation wait for them.
 */
#include "DialogTestFixture.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "platform/win/ui/CDialog.h"
#include "platform/win/ui/CDialogControls.h"
#include "tests/platform/resources/testdata/TestIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A dialog that takes a number from 1 to 99 and records the validation messages.
class CEntryDialog : public CDialog
{
public:
    CEntryDialog() : CDialog(IDD_ENTRY_DIALOG) {}

    // The initial 7 is what the edit shows when the dialog opens, and it stays the value until a
    // valid number is transferred.
    int m_nNumber = 7;
    std::vector<std::string> m_messages;
    std::vector<WPARAM> m_commands;

    // Keeps the message for the test to count, so a failed validation here puts up nothing that
    // would wait for a user.
    void ReportValidationFailure(const std::string& message, QWidget*) override
    {
        m_messages.push_back(message);
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The transfer comes before the range check, since the check looks at m_nNumber as the
        // transfer has just set it. "abc" fails at the first step, "500" converts and fails at the
        // second.
        DDX_Text(pDX, IDC_NUMBER, m_nNumber);
        DDV_MinMaxInt(pDX, m_nNumber, 1, 99);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Recording comes first and the command still goes on to the base class, so that OK and
        // Cancel keep their effect.
        m_commands.push_back(wParam);
        return CDialog::OnCommand(wParam, lParam);
    }
};

// The ASSERT leaves only this helper, not the calling test: a wrong control type is recorded as a
// failure and the test runs on. QAbstractButton::click() does nothing on a disabled button.
void click(QWidget* button)
{
    ASSERT_TRUE(qobject_cast<QAbstractButton*>(button));
    qobject_cast<QAbstractButton*>(button)->click();
}

} // namespace

using Dialog = DialogTest;

TEST_F(Dialog, EveryClassBecomesItsWidgetAtItsPlace)
{
    CDialog dialog(IDD_ALL_CLASSES);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetWidget()->windowTitle(), QString("Every class"));
    // The template gives its size in dialog units, so the expected pixels are computed with the
    // dialog's own mapping instead of being fixed numbers that would change with the font.
    EXPECT_EQ(dialog.GetWidget()->size(), dialog.GetDialogUnits().MapSize(300, 200));
    struct Expected
    {
        int id;
        const char* type;
    };
    const Expected expected[] = {
        {2001, "QPushButton"},  {2002, "QPushButton"},  {2003, "QCheckBox"}, {2004, "QCheckBox"},
        {2005, "QRadioButton"}, {2006, "QRadioButton"}, {2008, "QGroupBox"}, {2009, "QLineEdit"},
        {2010, "QListWidget"},  {2011, "QScrollBar"},   {2012, "QComboBox"}, {2013, "QSlider"},
        {2014, "QTreeWidget"},  {2015, "QTreeWidget"},  {2016, "QTabBar"},   {2017, "QProgressBar"},
        {2018, "QScrollBar"},   {2019, "QTextEdit"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        QWidget* control = dialog.GetDlgItem(e.id);
        ASSERT_TRUE(control);
        // inherits() also accepts classes derived from the named one, so a control may be a
        // subclass of the Qt widget. On failure the real class name is printed.
        EXPECT_TRUE(control->inherits(e.type)) << control->metaObject()->className();
    }
    EXPECT_EQ(dialog.GetDlgItem(2013)->geometry(), dialog.GetDialogUnits().MapRect(120, 0, 60, 14));
    EXPECT_FALSE(qobject_cast<QPushButton*>(dialog.GetDlgItem(2001))->isDefault());
    EXPECT_TRUE(qobject_cast<QPushButton*>(dialog.GetDlgItem(2002))->isDefault());
    EXPECT_FALSE(dialog.GetDlgItem(2009)->isEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(2020)->isHidden());
    EXPECT_TRUE(dialog.GetDlgItem(2021)->isHidden());
    EXPECT_FALSE(qobject_cast<QComboBox*>(dialog.GetDlgItem(2012))->isEditable());
    EXPECT_TRUE(qobject_cast<QListWidget*>(dialog.GetDlgItem(2010))->isSortingEnabled());
}

TEST_F(Dialog, ButtonKindsBehaveAsTheirStyleSays)
{
    CDialog dialog(IDD_ALL_CLASSES);
    ASSERT_TRUE(dialog.Create());
    // A plain check box waits for the dialog; an auto check box toggles itself.
    click(dialog.GetDlgItem(2003));
    EXPECT_EQ(dialog.IsDlgButtonChecked(2003), BST_UNCHECKED);
    click(dialog.GetDlgItem(2004));
    EXPECT_EQ(dialog.IsDlgButtonChecked(2004), BST_CHECKED);
    // Setting the state from code works on the plain check box too; it is only the click that
    // leaves it unchanged.
    dialog.CheckDlgButton(2003, BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(2003), BST_CHECKED);
    // Auto radio buttons of one group exclude each other; the plain radio button before the
    // group is not part of it.
    click(dialog.GetDlgItem(2006));
    click(dialog.GetDlgItem(2007));
    EXPECT_EQ(dialog.IsDlgButtonChecked(2006), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(2007), BST_CHECKED);
    // The click neither checks the plain radio button nor takes the choice away from 2007.
    click(dialog.GetDlgItem(2005));
    EXPECT_EQ(dialog.IsDlgButtonChecked(2005), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(2007), BST_CHECKED);
}

TEST_F(Dialog, FailedValidationKeepsTheModalDialogOpen)
{
    CEntryDialog dialog;
    bool checked = false;
    // A timer of 0 ms fires once an event loop runs, which here is the one inside DoModal, so the
    // dialog's controls exist by then.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialog.GetDlgItemText(IDC_NUMBER), "7"); // filled at start
        for (const char* bad : {"abc", "500"}) {
            dialog.SetDlgItemText(IDC_NUMBER, bad);
            click(dialog.GetDlgItem(IDOK));
            EXPECT_FALSE(dialog.IsEnded()) << bad;
        }
        // One message for each refused text: a failed attempt reports once and leaves the dialog
        // usable for the next.
        EXPECT_EQ(dialog.m_messages.size(), 2u);
        dialog.SetDlgItemText(IDC_NUMBER, "42");
        click(dialog.GetDlgItem(IDOK));
        // Set at the very end, so the check after DoModal proves that the queued steps ran.
        checked = true;
    });
    // If OK failed to close the dialog, DoModal would block for good; after five seconds this ends
    // it with IDABORT, which fails the comparison with IDOK. The timer is declared after the
    // dialog and so destroyed before it, which keeps the callback from reaching a dialog that is
    // gone.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { dialog.EndDialog(IDABORT); });
    watchdog.start(5000);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialog.m_nNumber, 42);
    // Once DoModal has returned the window is gone, while the C++ object and its m_nNumber remain
    // readable.
    EXPECT_FALSE(dialog.IsWindow());
    // The commands reached the dialog as WM_COMMAND with the button's id.
    ASSERT_FALSE(dialog.m_commands.empty());
    // The low word of wParam carries the control id. The last command is the one to look at,
    // because the two refused OK clicks were recorded before it.
    EXPECT_EQ(LOWORD(dialog.m_commands.back()), IDOK);
}

TEST_F(Dialog, EscapeAndTheCloseBoxCancel)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        CEntryDialog dialog;
        QTimer::singleShot(0, [&] {
            if (closeBox) {
                dialog.GetWidget()->close();
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                // sendEvent delivers the key to the dialog widget at once, without needing an
                // active window or a focused control.
                QApplication::sendEvent(dialog.GetWidget(), &escape);
            }
        });
        QTimer::singleShot(5000, [&] { dialog.EndDialog(IDABORT); });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.m_nNumber, 7);
    }
}

TEST_F(Dialog, EnterPressesTheDefaultButton)
{
    CEntryDialog dialog;
    QTimer::singleShot(0, [&] {
        dialog.SetDlgItemText(IDC_NUMBER, "8");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key goes to the dialog itself and not to a button. The result IDOK together with the
        // value 8 shows that Enter took the whole path of OK, data transfer included.
        QApplication::sendEvent(dialog.GetWidget(), &enter);
    });
    QTimer::singleShot(5000, [&] { dialog.EndDialog(IDABORT); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nNumber, 8);
}

TEST_F(Dialog, ModelessDialogStaysUntilItsOwnerEndsIt)
{
    CEntryDialog dialog;
    ASSERT_TRUE(dialog.Create(&m_target));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetWidget()->parentWidget(), m_target.GetWidget());
    // A widget with a parent is normally drawn inside it; this one has the target as parent and is
    // still a top-level window.
    EXPECT_TRUE(dialog.GetWidget()->isWindow());
    dialog.SetDlgItemText(IDC_NUMBER, "12");
    click(dialog.GetDlgItem(IDOK));
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.m_nNumber, 12);
    EXPECT_FALSE(dialog.IsWindowVisible());
    // Ending a modeless dialog hides it but keeps the window, unlike DoModal, after which no
    // window is left.
    EXPECT_TRUE(dialog.IsWindow());
}

TEST_F(Dialog, FocusOrderIsTemplateOrder)
{
    CDialog dialog(IDD_THREE_ITEMS);
    ASSERT_TRUE(dialog.Create());
    QWidget* edit = dialog.GetDlgItem(IDC_FIRST);
    QWidget* ok = dialog.GetDlgItem(IDOK);
    EXPECT_EQ(edit->nextInFocusChain(), ok);
    // The label's mnemonic leads to the edit after it.
    QLabel* label = nullptr;
    // The label's id is 0xFFFF, shared by convention among statics, so it is found by its type.
    // The loop keeps the last match, and the template holds a single static.
    for (QLabel* candidate : dialog.GetWidget()->findChildren<QLabel*>())
        label = candidate;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->buddy(), edit);

    // The first control with a tab stop starts with the focus.
    dialog.ShowWindow(SW_SHOW);
    dialog.GetWidget()->activateWindow();
    // Activation is a request to the window system and may take effect later, so the focus is
    // polled rather than read once.
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == edit; }));
}

// Tab reaches a group of radio buttons at its first button; the arrows move within it and
// choose the button they reach.
TEST_F(Dialog, ArrowsMoveWithinARadioGroup)
{
    CDialog dialog(IDD_PAGE_NUMBER);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    dialog.GetWidget()->window()->activateWindow();
    auto* first = qobject_cast<QRadioButton*>(dialog.GetDlgItem(IDC_OPTION_A));
    auto* second = qobject_cast<QRadioButton*>(dialog.GetDlgItem(IDC_OPTION_B));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->focusPolicy() & Qt::TabFocus);
    // Only the first button of the group takes part in the Tab order; the second can be reached by
    // the arrows alone.
    EXPECT_FALSE(second->focusPolicy() & Qt::TabFocus);
    first->setChecked(true);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == first; }));
    // Each step starts where the previous one ended: Down moves from the first button to the
    // second, Up goes back, and Right and Left repeat the same pair. The order of the list
    // therefore matters.
    for (auto [key, reached] : {std::pair{Qt::Key_Down, second}, std::pair{Qt::Key_Up, first},
                                std::pair{Qt::Key_Right, second}, std::pair{Qt::Key_Left, first}}) {
        SCOPED_TRACE(key);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        EXPECT_EQ(QApplication::focusWidget(), reached);
        EXPECT_TRUE(reached->isChecked());
    }
}

// As in a dialog of the desktop: Tab leaves a multi-line edit, Ctrl+Tab types a tab into it.
TEST_F(Dialog, TabLeavesAMultiLineEditAndCtrlTabTypesATab)
{
    CDialog dialog(IDD_ALL_CLASSES);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    dialog.GetWidget()->activateWindow();
    auto* edit = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(2022));
    ASSERT_TRUE(edit);
    const auto press = [&](Qt::KeyboardModifiers modifiers) {
        // The first Tab moves the focus away, so it is put back before each key; otherwise the
        // check after Ctrl+Tab would start with the focus elsewhere.
        edit->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == edit; }));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, modifiers);
        QApplication::sendEvent(edit, &tab);
    };
    press(Qt::NoModifier);
    EXPECT_NE(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->toPlainText(), QString());
    press(Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->toPlainText(), QString("\t"));
}

TEST_F(Dialog, IconAndBitmapStaticsShowTheirPictures)
{
    CDialog dialog(IDD_PICTURES);
    ASSERT_TRUE(dialog.Create());
    for (int id : {2101, 2102}) {
        SCOPED_TRACE(id);
        auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(id));
        ASSERT_TRUE(label);
        const QPixmap picture = label->pixmap();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(16, 16));
        // Both pictures have the same size and the same colour at this point, so one expectation
        // serves for the two ids. Reading a pixel shows that the image was decoded and not just
        // given the right size.
        EXPECT_EQ(picture.toImage().pixel(3, 3), qRgb(0, 128, 255));
    }
}

TEST_F(Dialog, MissingTemplateFailsCreation)
{
    CDialog dialog(999);
    EXPECT_FALSE(dialog.Create());
    ASSERT_TRUE(dialog.GetTemplateError());
    EXPECT_EQ(dialog.GetTemplateError()->code, ResourceError::NotFound);
    // A dialog without a template does not enter a modal loop; DoModal reports the failure as -1,
    // as the Win32 dialog functions do.
    EXPECT_EQ(dialog.DoModal(), -1);
}
