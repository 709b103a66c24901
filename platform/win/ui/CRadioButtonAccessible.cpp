/*
 * Answers accessibility queries for a QRadioButton: the factory wraps the button, and the check
 * state, name and actions are then worked out from it at each query.
 */
#include "platform/win/ui/CRadioButtonAccessible.h"

#include <QRadioButton>

CRadioButtonAccessible::CRadioButtonAccessible(QRadioButton* button)
    : QAccessibleWidget(button, QAccessible::RadioButton)
{
}

QAccessibleInterface* CRadioButtonAccessible::Factory(const QString& className, QObject* object)
{
    auto* button = qobject_cast<QRadioButton*>(object);
    // Qt tries an object's own class name first and then those of its base classes, so a subclass
    // can still be matched here.
    if (!button || className != QLatin1String("QRadioButton"))
        return nullptr;
    return new CRadioButtonAccessible(button);
}

QRadioButton* CRadioButtonAccessible::Button() const
{
    return static_cast<QRadioButton*>(widget());
}

QAccessible::State CRadioButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Button()->isChecked();
    return state;
}

QString CRadioButtonAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
        return QAccessibleWidget::text(t);
    // The caption as it reads: "&" marks the mnemonic, "&&" is an ampersand.
    QString name = Button()->text();
    // The loop steps past the character after a removed "&", so "A&&B" gives "A&B" and "&Yes"
    // gives "Yes".
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] == QLatin1Char('&'))
            name.remove(i, 1);
    return name;
}

QStringList CRadioButtonAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void CRadioButtonAccessible::doAction(const QString& actionName)
{
    // click() emits the signals of a real click, so connected handlers and button groups react.
    if (actionName == pressAction() && widget()->isEnabled())
        Button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}
