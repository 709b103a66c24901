// CGotoPageDlg: asks for the display position of the page to show (dialog template 164). It
// proposes the position after the current one (the first after the last) and refuses numbers
// outside 1 to the number of visible pages.
#pragma once

#include "uisupport/CContextHelpDialog.h"

#include <string>

class CResourceModuleStack;

class CGotoPageDlg : public CContextHelpDialog
{
public:
    // The texts come from the stack's current module.
    CGotoPageDlg(const CResourceModuleStack& resources, int nPage, int nPageCount);

    const DWORD* GetHelpIds() const override;

    int m_nPage;
    int m_nPageCount;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // A text of the module with the number of pages in place of its placeholder.
    std::string Format(UINT id) const;

    const CResourceModuleStack& m_resources;
};
