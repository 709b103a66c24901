#include "panel/CPersistentDialSettingsDlg.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/PanelWindowIds.h"

CPersistentDialSettingsDlg::CPersistentDialSettingsDlg(CWnd* pParent)
    : CDialog(IDD_REDIAL_SETTINGS, pParent), m_nRetries(10), m_nInterval(60)
{
    const std::string configuration = kxhelpGetCurrentConfigurationName();
    kxhelpGetConfigInt(configuration, "PersistentDialRetries", 10, m_nRetries);
    kxhelpGetConfigInt(configuration, "PersistentDialInterval", 60, m_nInterval);
}

void CPersistentDialSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_REDIAL_SET_RETRIES, m_nRetries);
    DDV_MinMaxInt(pDX, m_nRetries, 1, 999);
    DDX_Text(pDX, IDC_REDIAL_SET_INTERVAL, m_nInterval);
    DDV_MinMaxInt(pDX, m_nInterval, 0, 9999);
}
