// CPersistentDialSettingsDlg: the running redial's retry limit (1 to 999) and wait in seconds
// (0 to 9999); the values are refused outside those ranges. It writes no configuration: the
// status dialog takes the values for the running sequence.
#pragma once

#include "platform/win/ui/CDialog.h"

class CSettings;

class CPersistentDialSettingsDlg : public CDialog
{
public:
    // Starts from the configuration's values.
    CPersistentDialSettingsDlg(CWnd* pParent, const CSettings& settings);

    int m_nRetries;
    int m_nInterval;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
