#include "panel/CPanelStandardDialogs.h"

#include "store/CMsgAddress.h"
#include "windows/CDialDlg.h"

std::unique_ptr<CMsgAddress> CPanelStandardDialogs::RunDialDialog(CWnd* pOwner)
{
    CDialDlg dialog(pOwner);
    const INT_PTR result = dialog.DoModal();
    // The dialog marks itself open while it runs; the opener clears the mark.
    CDialDlg::s_pDialParent = nullptr;
    if (result != IDOK)
        return nullptr;
    auto address = std::make_unique<CMsgAddress>();
    address->Copy(dialog.m_address);
    return address;
}

BOOL CPanelStandardDialogs::IsDialDialogOpen() const
{
    return CDialDlg::s_pDialParent != nullptr ? TRUE : FALSE;
}

int CPanelStandardDialogs::RunModemWarning(CWnd*, BOOL&)
{
    return kNoWarningDialog;
}
