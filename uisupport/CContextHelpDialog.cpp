/*
 * Turns a dialog's WM_HELP into a call of the overridable OnHelp, which picks the control and
 * shows its help from the dialog's table. WM_HELP and WM_CONTEXTMENU are answered with 0 and do
 * not reach CDialog.
 */
#include "uisupport/CContextHelpDialog.h"

CContextHelpDialog::CContextHelpDialog(WORD templateId, CWnd* pParent)
    : CDialog(templateId, pParent)
{
}

BOOL CContextHelpDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CContextHelp::Install(*this);
    return TRUE;
}

LRESULT CContextHelpDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HELP:
        if (lParam)
            OnHelp(*reinterpret_cast<const HELPINFO*>(lParam));
        return 0;
    case WM_CONTEXTMENU:
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CContextHelpDialog::OnHelp(const HELPINFO& info)
{
    QWidget* item = info.hItemHandle;
    // Other context types skip the label step, and their item is looked up as it stands.
    if (info.iContextType == HELPINFO_WINDOW) {
        // A label without id stands for the control after it: ask for that control's help.
        item = CContextHelp::FindHelpTarget(item);
        if (!item)
            return;
    }
    CContextHelp::ShowHelp(item, GetHelpIds());
}
