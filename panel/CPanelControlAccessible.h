// CPanelControlAccessible: what screen readers find of the phone panel's skinned controls. The
// panel paints its controls itself, so Qt sees only plain widgets; this interface gives each the
// role of its kind (a key is a push button, a two-state key a check box with its state, a
// slider a slider with its value, a meter a progress bar, a display a label that reads what it
// shows, the lists a list), the name of the control table's row (the key's tool tip, kept also
// while tool tips are off) and, for what can be pressed, the press action, which presses it as
// the mouse does. The panel's own window has the controls for children and, while one is open,
// the pop-up menu a key or the title bar opened over it (Qt puts pop-up menus nowhere in the
// tree): a screen reader finds its items there. CControlPanel installs the factory once.
#pragma once

#include "platform/win/HWND.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <utility>

class CWnd;
class QMenu;

class CPanelControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    // The factory for QAccessible::installFactory: this interface for the panel's controls.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);
    // Tells screen readers that a display now shows another text.
    static void NotifyTextChanged(QWidget* widget);

    CPanelControlAccessible(QWidget* widget, HWND hWnd, QAccessible::Role role);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    CWnd* Window() const;
    // The pop-up menus open over the widget (a menu the panel shows is its window's child).
    QList<QMenu*> PopupMenus() const;
    // The value range of a slider or meter (0 to 100 for a meter that keeps none).
    std::pair<int, int> Range() const;
    // A click of the left button at the point, in the control's coordinates.
    void Click(QPoint point);

    HWND m_hWnd; // found again by handle: the control may go before its widget
};
