// CContextHelpPropertyPage: the base of property pages with context help on their controls.
//
// A help request on a control of the page shows the help of the control's id from the page's
// table (GetHelpIds); the sheet (CContextHelpPropertySheet) passes the requests on its own
// buttons to the page that is showing. Right clicks show no menu. The mailbox-properties pages
// derive from it.
#pragma once

#include "platform/win/ui/CPropertyPage.h"
#include "uisupport/CContextHelp.h"

class CContextHelpPropertyPage : public CPropertyPage
{
public:
    explicit CContextHelpPropertyPage(WORD templateId, UINT captionId = 0);

    // The page's table of (control id, help context id) pairs, ended by 0, 0.
    virtual const DWORD* GetHelpIds() const = 0;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
