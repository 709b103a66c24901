/*
 * Presents the panel's windows to assistive technology through Qt's accessibility framework. The
 * factory picks a role from the window's class, and a window without a role is left to Qt. Each
 * object keeps the window's handle and looks the window up again for every question, so answers
 * follow the live control and a vanished window is noticed. Names come from the control table or
 * from what a display shows. Actions are turned into mouse messages or slider notifications, so
 * the panel handles them as it does a user's own input.
 */
#include "panel/CPanelControlAccessible.h"

#include "panel/CControlAnimation.h"
#include "panel/CControlLED.h"
#include "panel/CControlLEDBar.h"
#include "panel/CControlPanel.h"
#include "panel/CControlPushButton.h"
#include "panel/CControlRockerSwitch.h"
#include "panel/CControlSevenSegment.h"
#include "panel/CControlSlider.h"
#include "panel/CControlTable.h"
#include "panel/CControlText.h"
#include "panel/CControlToggleButton.h"
#include "panel/CControlVUMeter.h"
#include "panel/CControlWindowArea.h"
#include "platform/win/ui/CMessageWidget.h"
#include "windows/CTreeWnd.h"

#include <QMenu>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The step of a slider's increase and decrease actions, in its range of 0 to 100.
constexpr int kSliderStep = 5;

// The tests run in order and the first match wins, so a class that derives from another one listed
// here must be tested before it. A null window fails every cast and ends as nullopt, which makes
// Factory decline the widget.
std::optional<QAccessible::Role> RoleOf(CWnd* window)
{
    // The panel's window keeps the role Qt gives a window of its kind.
    if (dynamic_cast<CControlPanel*>(window))
        return QAccessible::Client;
    if (dynamic_cast<CTreeWnd*>(window))
        return QAccessible::List;
    if (dynamic_cast<CControlToggleButton*>(window))
        return QAccessible::CheckBox;
    // A rocker switch shares the Button role although it has two directions; actionNames and
    // doAction therefore test its class as well as the role.
    if (dynamic_cast<CControlPushButton*>(window) || dynamic_cast<CControlRockerSwitch*>(window) ||
        dynamic_cast<CControlWindowArea*>(window))
        return QAccessible::Button;
    if (dynamic_cast<CControlSlider*>(window))
        return QAccessible::Slider;
    if (dynamic_cast<CControlLEDBar*>(window) || dynamic_cast<CControlVUMeter*>(window))
        return QAccessible::ProgressBar;
    if (dynamic_cast<CControlText*>(window) || dynamic_cast<CControlSevenSegment*>(window))
        return QAccessible::StaticText;
    if (dynamic_cast<CControlLED*>(window))
        return QAccessible::Indicator;
    if (dynamic_cast<CControlAnimation*>(window))
        return QAccessible::Animation;
    if (dynamic_cast<CControlBitmapTable*>(window))
        return QAccessible::Graphic;
    return std::nullopt;
}

// The control table's text for the id: what the key's tool tip says.
QString RowText(UINT nID)
{
    // An id without a row gives an empty string, which text() takes as the sign to try a window
    // area's target.
    const CONTROL_ROW* row = CControlTable::Find(static_cast<int>(nID));
    return row ? QString::fromLocal8Bit(row->text) : QString();
}

} // namespace

// Qt calls this for objects of many kinds; a null result lets it go on to its other factories. The
// class name is not needed because the cast decides. Qt owns the returned interface and deletes
// it.
QAccessibleInterface* CPanelControlAccessible::Factory(const QString& className, QObject* object)
{
    (void)className;
    auto* widget = dynamic_cast<CMessageWidget*>(object);
    if (!widget)
        return nullptr;
    const HWND hWnd = widget->GetWindow();
    const std::optional<QAccessible::Role> role = RoleOf(CWnd::FromHandle(hWnd));
    if (!role)
        return nullptr;
    return new CPanelControlAccessible(widget, hWnd, *role);
}

void CPanelControlAccessible::NotifyTextChanged(QWidget* widget)
{
    // With no assistive client listening, the event would be wasted work on each change of text.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

CPanelControlAccessible::CPanelControlAccessible(QWidget* widget, HWND hWnd, QAccessible::Role role)
    : QAccessibleWidget(widget, role), m_hWnd(hWnd)
{
}

// May be null once the window is gone, so callers test the result or cast it with dynamic_cast,
// which passes null through.
CWnd* CPanelControlAccessible::Window() const
{
    return CWnd::FromHandle(m_hWnd);
}

void* CPanelControlAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // valueInterface() arrives here. Only sliders and progress bars offer a value; the other roles
    // get Qt's answer.
    if (type == QAccessible::ValueInterface &&
        (role() == QAccessible::Slider || role() == QAccessible::ProgressBar))
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State CPanelControlAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The toggle is tested first, so a toggle button reports checked or unchecked and not pressed,
    // even if it is also a push button.
    if (auto* toggle = dynamic_cast<CControlToggleButton*>(Window())) {
        state.checkable = true;
        state.checked = toggle->IsChecked() != FALSE;
    } else if (auto* key = dynamic_cast<CControlPushButton*>(Window())) {
        state.pressed = key->IsPressed();
    }
    return state;
}

int CPanelControlAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + int(PopupMenus().size());
}

// Qt's own children come first, then the visible menus. With 2 own children and 1 open menu,
// childCount is 3 and index 2 gives menus[0]. A menu may close between the two calls, so an index
// past the end returns null.
QAccessibleInterface* CPanelControlAccessible::child(int index) const
{
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    const QList<QMenu*> menus = PopupMenus();
    return index - own < menus.size() ? QAccessible::queryAccessibleInterface(menus[index - own])
                                      : nullptr;
}

int CPanelControlAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The inverse of child(), and it must use the same numbering: menu n is at Qt's own count plus
    // n. A menu that is not visible is not in the list and falls through to Qt's search.
    if (auto* menu = child ? qobject_cast<QMenu*>(child->object()) : nullptr)
        if (const qsizetype n = PopupMenus().indexOf(menu); n >= 0)
            return QAccessibleWidget::childCount() + int(n);
    return QAccessibleWidget::indexOfChild(child);
}

QList<QMenu*> CPanelControlAccessible::PopupMenus() const
{
    QList<QMenu*> menus;
    // Built afresh on each call, so the indices shift as menus open and close. Only direct
    // children count; a submenu belongs to its parent menu.
    for (QMenu* menu : widget()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (menu->isVisible())
            menus.push_back(menu);
    return menus;
}

QString CPanelControlAccessible::text(QAccessible::Text t) const
{
    auto* control = dynamic_cast<CChildWnd*>(Window());
    // An accessible name set on the widget takes precedence, and Qt then answers for every kind of
    // text. Windows that are not child controls also go to Qt.
    if (!control || !widget()->accessibleName().isEmpty())
        return QAccessibleWidget::text(t);
    QString function = RowText(control->GetDlgCtrlID());
    // A window area without a text of its own borrows that of the control it targets.
    if (auto* area = dynamic_cast<CControlWindowArea*>(control); area && function.isEmpty()) {
        if (auto* target = dynamic_cast<CChildWnd*>(CWnd::FromHandle(area->GetTarget())))
            function = RowText(target->GetDlgCtrlID());
    }
    // A display reads what it shows; its function is its description.
    QString shown;
    if (dynamic_cast<CControlText*>(control))
        shown = QString::fromLocal8Bit(control->GetWindowText());
    else if (auto* digits = dynamic_cast<CControlSevenSegment*>(control))
        shown = QString::number(digits->GetValue());
    // A text control showing "Ready" whose row says "Status" has the name "Ready" and the
    // description "Status". When it shows nothing, "Status" becomes the name and the description
    // is empty, so the text is not read twice.
    switch (t) {
    case QAccessible::Name:
        return shown.isEmpty() ? function : shown;
    case QAccessible::Description:
        return shown.isEmpty() ? QString() : function;
    case QAccessible::Value:
        // The cast is needed because valueInterface() is not const. It is null for roles without a
        // value, which then give an empty string.
        if (auto* value = const_cast<CPanelControlAccessible*>(this)->valueInterface())
            return value->currentValue().toString();
        return QString();
    default:
        return QAccessibleWidget::text(t);
    }
}

QStringList CPanelControlAccessible::actionNames() const
{
    switch (role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
        if (dynamic_cast<CControlRockerSwitch*>(Window()))
            return {increaseAction(), decreaseAction()};
        return {pressAction()};
    case QAccessible::Slider:
        return {increaseAction(), decreaseAction()};
    default:
        return QAccessibleWidget::actionNames();
    }
}

void CPanelControlAccessible::doAction(const QString& actionName)
{
    auto* control = dynamic_cast<CChildWnd*>(Window());
    if (!control) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // The clicks below are sent straight to the window, so the enabled state is tested before any
    // of them.
    if (!control->IsWindowEnabled())
        return;
    const QRect client = control->GetClientRect();
    if (dynamic_cast<CControlRockerSwitch*>(control)) {
        // The first half (the top) raises, the second lowers.
        const bool bVertical = client.height() >= client.width();
        // Aims at the middle of each half. A client area 20 wide and 40 high gives (9, 10) and (9,
        // 30); a square one counts as vertical.
        const QPoint first = bVertical ? QPoint(client.center().x(), client.height() / 4)
                                       : QPoint(client.width() / 4, client.center().y());
        const QPoint second = bVertical ? QPoint(client.center().x(), client.height() * 3 / 4)
                                        : QPoint(client.width() * 3 / 4, client.center().y());
        if (actionName == increaseAction())
            Click(first);
        else if (actionName == decreaseAction())
            Click(second);
        return;
    }
    if (role() == QAccessible::Slider) {
        // Any other action gives step 0 and does nothing. The sum may leave the range, since
        // setCurrentValue clamps it: 98 + 5 ends at 100 when the maximum is 100.
        const int nStep = actionName == increaseAction()   ? kSliderStep
                          : actionName == decreaseAction() ? -kSliderStep
                                                           : 0;
        if (nStep != 0)
            setCurrentValue(currentValue().toInt() + nStep);
        return;
    }
    if (actionName == pressAction())
        Click(client.center());
    else
        QAccessibleWidget::doAction(actionName);
}

// The point is in client coordinates, and the caller has already found the window to exist. The
// release carries no button flag because the button is up by then.
void CPanelControlAccessible::Click(QPoint point)
{
    CWnd* window = Window();
    window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointToParam(point));
    // The press may have destroyed the control (a key that changes the layout).
    if ((window = Window()))
        window->SendMessage(WM_LBUTTONUP, 0, PointToParam(point));
}

QVariant CPanelControlAccessible::currentValue() const
{
    if (auto* slider = dynamic_cast<CControlSlider*>(Window()))
        return slider->GetValue();
    if (auto* bar = dynamic_cast<CControlLEDBar*>(Window()))
        return bar->GetValue();
    if (auto* meter = dynamic_cast<CControlVUMeter*>(Window()))
        return meter->GetValue();
    // An invalid QVariant tells the client that there is no value, also when the window is gone.
    return {};
}

void CPanelControlAccessible::setCurrentValue(const QVariant& value)
{
    // LED bars and meters offer the value interface too, but only for reading: a request to set
    // them ends here.
    auto* slider = dynamic_cast<CControlSlider*>(Window());
    if (!slider || !slider->IsWindowEnabled())
        return;
    const auto [nMin, nMax] = Range();
    // As a drag does: the panel hears the start, the new value and the end.
    slider->NotifyParent(kSliderTrackBegin);
    // The value is set before the change is announced, so a handler that reads the slider finds
    // the new one.
    slider->SetValue(std::clamp(value.toInt(), nMin, nMax));
    slider->NotifyParent(kSliderChanged);
    slider->NotifyParent(kSliderTrackEnd);
}

std::pair<int, int> CPanelControlAccessible::Range() const
{
    // These defaults stand for an LED bar, which is not asked for a range, and for a window that
    // is gone.
    int nMin = 0;
    int nMax = 100;
    if (auto* slider = dynamic_cast<CControlSlider*>(Window()))
        slider->GetRange(nMin, nMax);
    else if (auto* meter = dynamic_cast<CControlVUMeter*>(Window()))
        meter->GetRange(nMin, nMax);
    return {nMin, nMax};
}

QVariant CPanelControlAccessible::maximumValue() const
{
    return Range().second;
}

QVariant CPanelControlAccessible::minimumValue() const
{
    return Range().first;
}

QVariant CPanelControlAccessible::minimumStepSize() const
{
    // Clients may set any whole value, although the increase and decrease actions move by
    // kSliderStep. A progress bar has no step.
    return role() == QAccessible::Slider ? QVariant(1) : QVariant();
}
