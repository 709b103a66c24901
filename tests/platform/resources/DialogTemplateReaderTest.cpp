/*
 * Builds a CDialogTemplateReader for templates from the process-wide module stack, has it create
 * the items in the fixture's m_target, and compares the resulting Qt widgets with the template:
 * classes, geometry, stacking order, accessible names and reaction to clicks. Reading the stored
 * numbers needs the template alone, while lookup and destruction work on a target in which the
 * items were created. Stored positions are in dialog units and become pixels through the
 * template's font, which the expected values recompute.
 */
#include "DialogTestFixture.h"
#include "platform/resources/CResourceModuleWriter.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CDialogTemplateReader.h"
#include "platform/win/ui/DialogConstants.h"
#include "tests/platform/resources/testdata/TestIds.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>

using DialogTemplateReader = DialogTest;

TEST_F(DialogTemplateReader, ReportsTheStoredNumbersAndClasses)
{
    CDialogTemplateReader reader(IDD_THREE_ITEMS);
    ASSERT_TRUE(reader.IsLoaded());
    EXPECT_EQ(reader.GetPos(), QPoint(10, 20));
    EXPECT_EQ(reader.GetSize(), QSize(200, 100));
    EXPECT_EQ(reader.GetItemCount(), 3);
    EXPECT_EQ(reader.GetItemPos(1), QPoint(50, 7));
    EXPECT_EQ(reader.GetItemSize(1), QSize(100, 14));
    // This is the id -1 cut to 16 bits. An index past the end answers 0 instead, so the two can be
    // told apart.
    EXPECT_EQ(reader.GetItemId(0), 0xFFFF);
    EXPECT_EQ(reader.GetItemId(2), IDOK);
    EXPECT_EQ(reader.GetItemClass(0), QString("STATIC"));
    EXPECT_EQ(reader.GetItemClass(1), QString("EDIT"));
    EXPECT_EQ(reader.GetItemText(0)->text, QString("&Name:"));
    // Index 3 is beyond the items.
    EXPECT_EQ(reader.GetItemPos(3), QPoint(-1, -1));
    EXPECT_EQ(reader.GetItemSize(3), QSize(-1, -1));
    EXPECT_EQ(reader.GetItemId(3), 0);
    EXPECT_TRUE(reader.GetItemClass(3).isNull());
    EXPECT_EQ(reader.GetItemText(3), nullptr);
    EXPECT_FALSE(reader.CreateItem(3, m_target));
}

TEST_F(DialogTemplateReader, MissingOrDamagedTemplateLeavesItNotLoaded)
{
    CDialogTemplateReader missing(999);
    EXPECT_FALSE(missing.IsLoaded());
    ASSERT_TRUE(missing.GetLoadError());
    EXPECT_EQ(missing.GetLoadError()->code, ResourceError::NotFound);

    // A module whose template claims more items than it holds.
    auto good = CResourceModuleStack::Process().Current().Find(RT_DIALOG, IDD_THREE_ITEMS);
    ASSERT_TRUE(good.ok());
    QByteArray bad = good.value();
    // Byte 8 is the low byte of the item count, after two 32-bit style values. The template holds
    // 3 items, so a count of 9 sends the parser past the end of the data.
    bad[8] = 9;
    CResourceModuleWriter writer;
    ASSERT_TRUE(writer.Add(RT_DIALOG, IDD_THREE_ITEMS, bad));
    auto module = CResourceModule::FromData(writer.Build(), "bad-template");
    ASSERT_TRUE(module.ok());
    // The pushed module is searched before those below it, so the damaged template hides the good
    // one with the same id. The stack is shared by the whole process, so the module is taken off
    // right after the reader is built, with no ASSERT in between that could return early and leave
    // it for later tests.
    CResourceModuleStack::Process().PushModule(module.value());
    CDialogTemplateReader damaged(IDD_THREE_ITEMS);
    EXPECT_TRUE(CResourceModuleStack::Process().FreeResourceLibrary());

    EXPECT_FALSE(damaged.IsLoaded());
    ASSERT_TRUE(damaged.GetLoadError());
    EXPECT_EQ(damaged.GetLoadError()->code, ResourceError::Damaged);
    EXPECT_EQ(damaged.GetItemCount(), 0);
    EXPECT_EQ(damaged.GetSize(), QSize(-1, -1));
    EXPECT_EQ(damaged.GetStyle(), 0u);
    // A failed conversion must leave its argument as it was, since the caller's point is changed
    // in place.
    QPoint point(4, 8);
    EXPECT_FALSE(damaged.MapPos(point));
    EXPECT_EQ(point, QPoint(4, 8));
    EXPECT_EQ(damaged.CreateItems(m_target), 0);
}

TEST_F(DialogTemplateReader, TheItemBeforeAControlWithoutCaptionNamesIt)
{
    CDialogTemplateReader reader(IDD_LABELLED);
    ASSERT_GT(reader.CreateItems(m_target), 0);
    // The text "(none)" keeps a missing control or interface apart from a control whose name is
    // empty, which is what IDC_PLAIN expects.
    const auto name = [&](int id) {
        QWidget* control = CDialogControls::FindControl(m_target.GetWidget(), WORD(id));
        QAccessibleInterface* face =
            control ? QAccessible::queryAccessibleInterface(control) : nullptr;
        return face ? face->text(QAccessible::Name) : QStringLiteral("(none)");
    };
    const std::vector<std::pair<int, QString>> cases = {
        {IDC_FIRST, "Name:"},
        {IDC_SECOND, "Number:"},
        {IDC_LIST, "Mailboxes"},
        {IDC_COMBO, "Print on:"},
        {IDC_BROWSE, "Browse..."},
        {IDC_PLAIN, ""},
        {IDC_LITERAL, "Fish && chips"},
        {IDC_GRID_LABEL_0, "Label 1"},
        {IDC_GRID_ADDRESS_0, "Address 1"},
        {IDC_GRID_LABEL_1, "Label 2"},
        {IDC_GRID_ADDRESS_1, "Address 2"},
    };
    for (const auto& [id, expected] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(name(id), expected);
    }
    // The editable combo box's edit has the name too; the mnemonic's label is the edit's buddy.
    auto* combo =
        qobject_cast<QComboBox*>(CDialogControls::FindControl(m_target.GetWidget(), IDC_COMBO));
    ASSERT_TRUE(combo && combo->lineEdit());
    EXPECT_EQ(combo->lineEdit()->accessibleName(), QString("Print on:"));
    auto* label = qobject_cast<QLabel*>(reader.FindItemWindow(0, m_target));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), CDialogControls::FindControl(m_target.GetWidget(), IDC_FIRST));
}

TEST_F(DialogTemplateReader, AComboBoxIsNamedByALabelOfItsOwn)
{
    // The accessibility bus takes a drop-down list's choice, or an editable box's text, for its
    // name, so a screen reader names the box by the label it is the buddy of: one for each list
    // of a grid's column, one for the box a check box switches on.
    CDialogTemplateReader reader(IDD_LABELLED);
    ASSERT_GT(reader.CreateItems(m_target), 0);
    for (const auto& [id, expected] : std::vector<std::pair<int, QString>>{
             {IDC_GRID_KIND_0, "Kind 1"}, {IDC_GRID_KIND_1, "Kind 2"}, {IDC_COMBO, "Print on:"}}) {
        SCOPED_TRACE(id);
        auto* combo =
            qobject_cast<QComboBox*>(CDialogControls::FindControl(m_target.GetWidget(), WORD(id)));
        ASSERT_NE(combo, nullptr);
        // Adding items to an empty box selects the first, so the box now has the choice "Home",
        // which must not displace the label.
        combo->addItems({"Home", "Work"});
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
        ASSERT_NE(face, nullptr);
        QStringList labels;
        for (const auto& [other, relation] : face->relations(QAccessible::Label))
            labels << other->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList{expected});
    }
    // The lists' labels go with their lists, as a layout's items are changed for another's.
    EXPECT_GT(reader.DestroyItems(m_target), 0);
    // Widgets released with deleteLater() go only when their DeferredDelete events are handled,
    // and no event loop runs in the test, so these events are sent by hand before the children are
    // looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_target.GetWidget()->findChildren<QLabel*>().isEmpty());
}

TEST_F(DialogTemplateReader, ItemsWithoutIdAreToldApartByText)
{
    CDialogTemplateReader reader(IDD_UNNAMED_STATICS);
    ASSERT_EQ(reader.CreateItems(m_target), 4);
    QWidget* alpha = reader.FindItemWindow(0, m_target);
    QWidget* beta = reader.FindItemWindow(1, m_target);
    ASSERT_TRUE(alpha && beta);
    EXPECT_NE(alpha, beta);
    EXPECT_EQ(CDialogControls::GetText(alpha), QString("Alpha"));
    EXPECT_EQ(CDialogControls::GetText(beta), QString("Beta"));
    // Same class and text: the first in the stacking order, item 0.
    EXPECT_EQ(reader.FindItemWindow(2, m_target), alpha);
    EXPECT_EQ(CDialogControls::ControlId(reader.FindItemWindow(3, m_target)), IDC_FIRST);

    // Items 0 and 2 look up the same window while both exist, yet all 4 are counted here. No
    // events are sent before the next lookup, so a destroyed item must not be found even if its
    // widget still waits for deletion.
    EXPECT_EQ(reader.DestroyItems(m_target), 4);
    EXPECT_EQ(reader.FindItemWindow(1, m_target), nullptr);
}

TEST_F(DialogTemplateReader, CreatedItemsKeepTemplateOrderInTheStackingOrder)
{
    CDialogTemplateReader reader(IDD_THREE_ITEMS);
    ASSERT_EQ(reader.CreateItems(m_target), 3);
    // Qt paints later children over earlier ones, so walking the list backwards gives the widgets
    // from top to bottom; item 0 is expected on top.
    std::vector<QWidget*> topDown;
    const QObjectList& children = m_target.GetWidget()->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (auto* widget = qobject_cast<QWidget*>(*it))
            topDown.push_back(widget);
    ASSERT_EQ(topDown.size(), 3u);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(topDown[static_cast<std::size_t>(n)], reader.FindItemWindow(n, m_target)) << n;
}

TEST_F(DialogTemplateReader, AnchorControlOffsetsCreatedItems)
{
    QWidget* anchor = CDialogControls::Create("STATIC", WS_CHILD | WS_VISIBLE, "anchor", 3000,
                                              m_target.GetWidget());
    anchor->setGeometry(20, 40, 10, 10);
    CDialogTemplateReader reader(IDD_UNNAMED_STATICS);
    reader.SetAnchorControl(3000);
    ASSERT_TRUE(reader.CreateItem(0, m_target)); // at dialog position (0, 0)
    QWidget* alpha = reader.FindItemWindow(0, m_target);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->pos(), QPoint(20, 40));
    // Without an earlier item it goes directly below the anchor.
    const QObjectList& children = m_target.GetWidget()->children();
    // One index lower among the children means one step lower in the stacking order.
    EXPECT_EQ(children.indexOf(alpha) + 1, children.indexOf(anchor));

    ASSERT_TRUE(reader.CreateItem(1, m_target)); // at (0, 10)
    // Only the template position is converted from dialog units; the anchor's (20, 40) is already
    // in pixels and is added afterwards.
    QPoint expected(0, 10);
    ASSERT_TRUE(reader.MapPos(expected));
    EXPECT_EQ(reader.FindItemWindow(1, m_target)->pos(), expected + QPoint(20, 40));
}

TEST_F(DialogTemplateReader, DialogUnitsComeFromTheTemplatesFont)
{
    CDialogTemplateReader reader(IDD_THREE_ITEMS);
    ASSERT_TRUE(reader.IsLoaded());
    // Four horizontal units are the font's average character width, eight vertical ones its
    // height.
    QFont font = QGuiApplication::font();
    // Has to repeat the family and size stored in the template, since a different font gives other
    // units.
    font.setFamily("Sans Serif");
    font.setPointSize(8);
    const QFontMetrics metrics(font);
    // The integer form of the width of 52 letters divided by 52, rounded to nearest: a width of
    // 350 gives 350 / 26 = 13, then (13 + 1) / 2 = 7, where 350 / 52 is 6.7.
    const int average =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    QSize size(4, 8);
    ASSERT_TRUE(reader.MapSize(size));
    EXPECT_EQ(size, QSize(average, metrics.height()));
    // With an average width of 7, x becomes 50 * 7 / 4 = 87.5, which MulDiv rounds to 88.
    QPoint point(50, 7);
    ASSERT_TRUE(reader.MapPos(point));
    EXPECT_EQ(point, QPoint(CDialogUnits::MulDiv(50, average, 4),
                            CDialogUnits::MulDiv(7, metrics.height(), 8)));

    // The same template with a font twice as large: twice as large, or nearly.
    CDialogTemplate larger = *reader.GetTemplate();
    larger.m_wPointSize = 16;
    CDialogTemplateReader largeReader(larger);
    QSize large(200, 100);
    ASSERT_TRUE(largeReader.MapSize(large));
    QSize small(200, 100);
    ASSERT_TRUE(reader.MapSize(small));
    // Font metrics do not grow exactly with the point size, as they are rounded to whole pixels,
    // so half as much again is enough.
    EXPECT_GT(large.width(), small.width() * 3 / 2);
    EXPECT_GT(large.height(), small.height() * 3 / 2);

    // A created item takes exactly the converted rectangle.
    ASSERT_TRUE(reader.CreateItem(1, m_target));
    QSize itemSize(100, 14);
    reader.MapSize(itemSize);
    EXPECT_EQ(reader.FindItemWindow(1, m_target)->geometry(), QRect(point, itemSize));
}

TEST_F(DialogTemplateReader, RadioButtonsAreRadioButtonsToAScreenReader)
{
    CDialogTemplateReader reader(IDD_ALL_CLASSES);
    ASSERT_GT(reader.CreateItems(m_target), 0);
    // A manual one and an automatic one (grouped by the dialog, not by Qt's exclusivity).
    for (WORD id : {WORD(2005), WORD(2006)}) {
        SCOPED_TRACE(id);
        auto* radio =
            qobject_cast<QRadioButton*>(CDialogControls::FindControl(m_target.GetWidget(), id));
        ASSERT_TRUE(radio);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(radio);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::RadioButton);
        EXPECT_EQ(face->text(QAccessible::Name), radio->text().remove('&'));
        // The state is read again through the same interface after the change, so it has to follow
        // the widget and not a copy made earlier.
        EXPECT_FALSE(face->state().checked);
        radio->setChecked(true);
        EXPECT_TRUE(face->state().checked);
        EXPECT_TRUE(face->state().checkable);
    }
}

// Their rectangles are often much wider than their captions.
TEST_F(DialogTemplateReader, CheckBoxesAndRadioButtonsTakeAClickAnywhereInTheirRectangle)
{
    CDialogTemplateReader reader(IDD_ALL_CLASSES);
    ASSERT_GT(reader.CreateItems(m_target), 0);
    const auto clickRightEnd = [](QAbstractButton* button) {
        // At 400 wide the click lands at x = 397, well past a short caption. Stock QCheckBox and
        // QRadioButton take clicks only around the indicator and caption, so these controls need a
        // hit test of their own.
        button->resize(400, button->height());
        const QPointF at(button->width() - 3, button->height() / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The buttons argument is the state after the event, so the left button is listed on
            // the press and gone on the release; clicked is emitted on that release.
            QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        }
    };
    int clicks = 0;
    for (WORD id : {WORD(2003), WORD(2004), WORD(2005), WORD(2006)}) {
        auto* button =
            qobject_cast<QAbstractButton*>(CDialogControls::FindControl(m_target.GetWidget(), id));
        ASSERT_TRUE(button) << id;
        QObject::connect(button, &QAbstractButton::clicked, button, [&clicks] { ++clicks; });
        clickRightEnd(button);
    }
    EXPECT_EQ(clicks, 4);
    // The automatic ones change by themselves; the manual ones wait for the dialog.
    EXPECT_TRUE(
        qobject_cast<QAbstractButton*>(CDialogControls::FindControl(m_target.GetWidget(), 2004))
            ->isChecked());
    EXPECT_TRUE(
        qobject_cast<QAbstractButton*>(CDialogControls::FindControl(m_target.GetWidget(), 2006))
            ->isChecked());
    EXPECT_FALSE(
        qobject_cast<QAbstractButton*>(CDialogControls::FindControl(m_target.GetWidget(), 2003))
            ->isChecked());
}

// -7 * 3 / 2 is -10.5 and gives -11, where adding a half and rounding down would give -10. A zero
// divisor returns -1 instead of dividing, which a caller cannot tell from a true result of -1.
TEST(DialogUnits, MulDivRoundsHalfAwayFromZero)
{
    EXPECT_EQ(CDialogUnits::MulDiv(7, 3, 2), 11); // 10.5
    EXPECT_EQ(CDialogUnits::MulDiv(-7, 3, 2), -11);
    EXPECT_EQ(CDialogUnits::MulDiv(5, 6, 4), 8); // 7.5
    EXPECT_EQ(CDialogUnits::MulDiv(1, 1, 3), 0);
    EXPECT_EQ(CDialogUnits::MulDiv(1, 1, 0), -1);
}
