/*
 * Starts the two redial values from the configuration and moves them between the members and the
 * edits, checking the range of each.
 */
#include "panel/CPersistentDialSettingsDlg.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/PanelWindowIds.h"

CPersistentDialSettingsDlg::CPersistentDialSettingsDlg(CWnd* pParent, const CSettings& settings)
    : CDialog(IDD_REDIAL_SETTINGS, pParent),
      m_nRetries(settings.GetConfigInt("PersistentDialRetries", 10)),
      m_nInterval(settings.GetConfigInt("PersistentDialInterval", 60))
{
}

void CPersistentDialSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_REDIAL_SET_RETRIES, m_nRetries);
    DDV_MinMaxInt(pDX, m_nRetries, 1, 999);
    DDX_Text(pDX, IDC_REDIAL_SET_INTERVAL, m_nInterval);
    // Each check directly follows its own field's transfer, because it tests the value just read.
    // An interval of 0 passes, while 0 retries is refused.
    DDV_MinMaxInt(pDX, m_nInterval, 0, 9999);
}
