// CContextHelpPropertySheet: the base of property sheets whose pages have context help.
//
// The sheet has the caption's help button; help requests and right clicks on the sheet itself
// (its buttons, its tab row) go to the page that is showing, which answers them from its own
// table. The mailbox-properties sheet derives from it.
#pragma once

#include "platform/win/ui/CPropertySheet.h"

class CContextHelpPropertySheet : public CPropertySheet
{
public:
    CContextHelpPropertySheet(UINT captionId, CWnd* pParent = nullptr, UINT selectPage = 0);
    CContextHelpPropertySheet(std::string caption, CWnd* pParent, UINT selectPage);

protected:
    int OnCreate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
