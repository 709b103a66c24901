#include "windows/RefuseField.h"

#include "platform/win/ui/CDataExchange.h"
#include "platform/win/ui/CDialog.h"
#include "uisupport/MessageBox.h"

void RefuseField(CDialog& dialog, CDataExchange* pDX, UINT nMessageId, int nControlId)
{
    MessageBoxId(&dialog, nMessageId, 0, MB_OK | MB_ICONEXCLAMATION);
    // Failing focuses the control last prepared and selects its text.
    pDX->PrepareCtrl(nControlId);
    pDX->Fail();
}
