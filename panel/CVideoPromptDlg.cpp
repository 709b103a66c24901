/*
 * Runs a two-button question whose result is the command id of the button pressed. The kind fixed
 * at construction selects both the template and the pair of ids OnCommand accepts; everything else
 * goes to the base dialog.
 */
#include "panel/CVideoPromptDlg.h"

#include "platform/win/WinMessages.h"
#include "resources/module/PanelWindowIds.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

CVideoPromptDlg::CVideoPromptDlg(Kind kind, CWnd* pParent)
    : CDialog(kind == Kind::Dial ? IDD_VIDEO_DIAL_PROMPT : IDD_VIDEO_ANSWER_PROMPT, pParent),
      m_kind(kind)
{
}

BOOL CVideoPromptDlg::OnInitDialog()
{
    const BOOL bFocus = CDialog::OnInitDialog();
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(IDC_VIDEO_PROMPT_ICON))) {
        // The icon is drawn at the label's own height, so the template decides its size.
        const int size = icon->height();
        icon->setPixmap(
            QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    }
    return bFocus;
}

BOOL CVideoPromptDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const WORD id = LOWORD(wParam);
    const bool bChoice = m_kind == Kind::Dial
                             ? (id == IDC_VIDEO_DIAL_VIDEO || id == IDC_VIDEO_DIAL_VOICE)
                             : (id == IDC_VIDEO_ANSWER_VIDEO || id == IDC_VIDEO_ANSWER_VOICE);
    // Other notifications from the same buttons must not end the dialog, hence the check for a
    // click.
    if (bChoice && HIWORD(wParam) == BN_CLICKED) {
        UpdateData(TRUE);
        EndDialog(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
