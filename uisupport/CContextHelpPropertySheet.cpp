/*
 * Adds context help to a property sheet and forwards the requests that reach it to the active
 * page, message and parameters unchanged.
 */
#include "uisupport/CContextHelpPropertySheet.h"

#include "platform/win/ui/CPropertyPage.h"
#include "uisupport/CContextHelp.h"

CContextHelpPropertySheet::CContextHelpPropertySheet(UINT captionId, CWnd* pParent, UINT selectPage)
    : CPropertySheet(captionId, pParent, selectPage)
{
}

CContextHelpPropertySheet::CContextHelpPropertySheet(std::string caption, CWnd* pParent,
                                                     UINT selectPage)
    : CPropertySheet(std::move(caption), pParent, selectPage)
{
}

int CContextHelpPropertySheet::OnCreate()
{
    const int result = CPropertySheet::OnCreate();
    // -1 means the creation failed, so no filter is installed and the caller gets the failure.
    if (result != -1)
        CContextHelp::Install(*this);
    return result;
}

LRESULT CContextHelpPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HELP:
    case WM_CONTEXTMENU:
        // With no active page, or one whose window does not exist, the request is dropped and
        // still answered with 0.
        if (CPropertyPage* page = GetActivePage(); page && page->IsWindow())
            page->SendMessage(message, wParam, lParam);
        return 0;
    default:
        return CPropertySheet::WindowProc(message, wParam, lParam);
    }
}
