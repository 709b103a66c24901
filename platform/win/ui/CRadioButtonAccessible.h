// CRadioButtonAccessible: what screen readers hear of a template's radio buttons.
//
// The dialogs group radio buttons along WS_GROUP (a QButtonGroup), not by Qt's parent-wide
// auto-exclusivity, and Qt's own accessible button calls every checkable button that is not
// auto-exclusive a check box. This one says radio button, with the check state and the press
// action, for every QRadioButton. CDialogControls installs its factory once.
#pragma once

#include <QAccessibleWidget>

class QRadioButton;

class CRadioButtonAccessible : public QAccessibleWidget
{
public:
    explicit CRadioButtonAccessible(QRadioButton* button);

    // The factory for QAccessible::installFactory: this interface for radio buttons, none else.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QRadioButton* Button() const;
};
