/*
 * Runs the modal loop and turns the keyboard's and QDialog's ways of closing into commands to the
 * owner window. The widget never ends the dialog itself; the loop waits for the owner to set the
 * flag or for the window to go.
 */
#include "platform/win/ui/CDialogWidget.h"

#include "platform/win/Wait.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/DialogConstants.h"

#include <QKeyEvent>
#include <QPushButton>

void CDialogWidget::RunModal(CWidgetWnd& window, const bool& ended, int& result)
{
    window.ShowWindow(SW_SHOW);
    const HWND hWnd = window.GetSafeHwnd();
    kx::WaitUntil([&ended, hWnd] { return ended || !::IsWindow(hWnd); }, kx::kWaitForever);
    if (!ended)
        result = IDCANCEL;
    if (window.IsWindow())
        window.DestroyWindow();
}

// QDialog::accept is not called, since it would hide the dialog before the owner has decided.
void CDialogWidget::accept()
{
    Command(IDOK);
}

void CDialogWidget::reject()
{
    Command(IDCANCEL);
}

void CDialogWidget::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->modifiers() && !HasDefaultButton()) {
        Command(IDOK);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CDialogWidget::HasDefaultButton() const
{
    // A hidden or disabled default button does not count, so Enter still sends IDOK.
    for (const QPushButton* button : findChildren<QPushButton*>())
        if (button->isDefault() && button->isEnabled() && button->isVisible())
            return true;
    return false;
}

void CDialogWidget::Command(int id)
{
    ::SendMessage(m_hWndOwner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
}
