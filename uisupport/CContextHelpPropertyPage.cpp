/*
 * Answers a page's help requests straight from its table, without the label-to-control step that
 * the dialog base takes.
 */
#include "uisupport/CContextHelpPropertyPage.h"

CContextHelpPropertyPage::CContextHelpPropertyPage(WORD templateId, UINT captionId)
    : CPropertyPage(templateId, captionId)
{
}

BOOL CContextHelpPropertyPage::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    CContextHelp::Install(*this);
    return result;
}

LRESULT CContextHelpPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HELP:
        // A null lParam shows nothing but still counts as handled; an id missing from the table
        // opens the help index.
        if (lParam)
            CContextHelp::ShowHelp(reinterpret_cast<const HELPINFO*>(lParam)->hItemHandle,
                                   GetHelpIds());
        return 0;
    case WM_CONTEXTMENU:
        return 0;
    default:
        return CPropertyPage::WindowProc(message, wParam, lParam);
    }
}
