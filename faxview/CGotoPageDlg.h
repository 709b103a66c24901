// CGotoPageDlg: asks for the display position of the page to show (dialog template 164). It
// proposes the position after the current one (the first after the last) and refuses numbers
// outside 1 to the number of visible pages.
#pragma once

#include "uisupport/CContextHelpDialog.h"

class CGotoPageDlg : public CContextHelpDialog
{
public:
    CGotoPageDlg(int nPage, int nPageCount);

    const DWORD* GetHelpIds() const override;

    int m_nPage;
    int m_nPageCount;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
