// CPersistentDialSettingsDlg: the running redial's retry limit (1 to 999) and wait in seconds
// (0 to 9999); the values are refused outside those ranges. It writes no configuration: the
// status dialog takes the values for the running sequence.
#pragma once

#include "platform/win/ui/CDialog.h"

class CPersistentDialSettingsDlg : public CDialog
{
public:
    explicit CPersistentDialSettingsDlg(CWnd* pParent);

    int m_nRetries;
    int m_nInterval;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
