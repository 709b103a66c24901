// CModemWarningDlg: the warning the panel shows before it records a conversation on a line whose
// modem the system knows nothing of. OK goes on (m_bDontWarnAgain then says whether to warn
// again while the program runs), Cancel gives up. The box starts cleared every time, and counts
// only after OK.
#pragma once

#include "uisupport/CContextHelpDialog.h"

class CModemWarningDlg : public CContextHelpDialog
{
public:
    explicit CModemWarningDlg(CWnd* pParent = nullptr);

    const DWORD* GetHelpIds() const override;

    BOOL m_bDontWarnAgain = FALSE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
