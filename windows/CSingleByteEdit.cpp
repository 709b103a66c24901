/*
 * Filters the events of one edit: keys go to the subclass, composed text is swallowed, and focus
 * changes switch the input method off and back.
 */
#include "windows/CSingleByteEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

bool CSingleByteEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pEdit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return OnKeyPress(*static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        // An input-method event with neither committed nor composing text carries nothing to keep
        // out, so the edit may handle it.
        if (input->commitString().isEmpty() && input->preeditString().isEmpty())
            return false;
        OnComposedText();
        return true;
    }
    case QEvent::FocusIn:
        CloseInputMethod();
        // Focus events are passed on, because the edit needs them for its own focus handling.
        return false;
    case QEvent::FocusOut:
        RestoreInputMethod();
        return false;
    default:
        return false;
    }
}
