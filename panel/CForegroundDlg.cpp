/*
 * Shows a message centred on the primary screen and brings it to the front. The kind passed to the
 * constructor selects the dialog template, the button that gets the focus and the result of a
 * cancel. OnInitDialog fills in the text and borrows the owner's title; OnCommand turns button
 * clicks into the dialog result.
 */
#include "panel/CForegroundDlg.h"

#include "platform/win/WinMessages.h"
#include "resources/module/PanelWindowIds.h"

#include <QGuiApplication>
#include <QScreen>

CForegroundDlg::CForegroundDlg(Kind kind, CWnd* pParent, std::string text)
    : CDialog(kind == Kind::Question ? IDD_FOREGROUND_MESSAGE : IDD_FOREGROUND_PROMPT, pParent),
      m_kind(kind), m_strText(std::move(text)), m_pOwner(pParent)
{
}

BOOL CForegroundDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_FOREGROUND_TEXT, m_strText);
    QWidget* widget = GetWidget();
    // With no owner, or one without a widget, the dialog keeps its own title.
    if (auto* owner = dynamic_cast<CWidgetWnd*>(m_pOwner); owner && owner->GetWidget())
        widget->setWindowTitle(owner->GetWidget()->windowTitle());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame geometry includes the title bar and borders, so the whole window is centred.
        QRect frame = widget->frameGeometry();
        frame.moveCenter(screen->geometry().center());
        widget->move(frame.topLeft());
    }
    if (QWidget* focus = GetDlgItem(m_kind == Kind::Question ? IDYES : IDOK))
        focus->setFocus(Qt::OtherFocusReason);
    widget->raise();
    widget->activateWindow();
    // FALSE tells the dialog code that the focus has already been set here.
    return FALSE;
}

BOOL CForegroundDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return CDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDYES:
        EndDialog(IDYES);
        return TRUE;
    case IDNO:
        EndDialog(IDNO);
        return TRUE;
    case IDCANCEL:
        // The question's Escape is its No.
        EndDialog(m_kind == Kind::Question ? IDNO : IDCANCEL);
        return TRUE;
    // Help is consumed without any action.
    case ID_DIALOG_HELP:
        return TRUE;
    default:
        break;
    }
    return CDialog::OnCommand(wParam, lParam);
}
