/*
 * Carries the redial, system name and disk warning values between the configuration, the member
 * fields and the dialog, and checks the typed numbers. The disk level is the exception in storage:
 * it is held in bytes by the application's settings, while the page works in whole megabytes.
 * Whether redial may be used at all is asked of the host afresh at each step, and UpdateControls
 * applies the answer to the box and the fields that depend on it.
 */
#include "settings/CLODialing.h"

#include "platform/kxhelp/CSettings.h"
#include "resources/module/OptionsIds.h"
#include "settings/COptionsHost.h"
#include "settings/SystemName.h"

#include <QLineEdit>
#include <algorithm>

namespace {

constexpr int kMaxSystemNameTyped = 64;
constexpr std::size_t kMaxSystemName = 255;
constexpr int kMinDiskMB = 1;
constexpr int kMaxDiskMB = 99;

} // namespace

CLODialing::CLODialing(const CSettingsApp& app) : COptionsPage(IDD_LO_DIALING, app) {}

bool CLODialing::IsRedialAllowed() const
{
    // Without a host there is nobody to forbid redial, so it counts as allowed.
    return !Host() || Host()->IsPersistentDialAllowed();
}

void CLODialing::LoadPageData()
{
    m_bUsePersistentDial = ConfigInt("UsePersistentDial", 1) != 0 && IsRedialAllowed();
    m_nPersistentDialRetries = ConfigInt("PersistentDialRetries", 10);
    m_nPersistentDialInterval = ConfigInt("PersistentDialInterval", 60);
    m_strLocalSystemName = ConfigString("LocalSystemName");
    if (m_strLocalSystemName.empty())
        m_strLocalSystemName = DefaultSystemName();
    // Shifting by 20 bits turns bytes into whole megabytes, dropping the fraction: 52428800 gives
    // 50. The clamp then lifts 0 to 1 and lowers 200 to 99.
    const DWORD dwBytes = App().settings.GetDiskSpaceWarningLevel();
    m_wDiskSpaceWarningMB =
        static_cast<WORD>(std::clamp<DWORD>(dwBytes >> 20, kMinDiskMB, kMaxDiskMB));
    SetPageModified(false);
}

void CLODialing::SavePageData()
{
    SetConfigInt("UsePersistentDial", m_bUsePersistentDial ? 1 : 0);
    SetConfigInt("PersistentDialRetries", m_nPersistentDialRetries);
    SetConfigInt("PersistentDialInterval", m_nPersistentDialInterval);
    SetConfigString("LocalSystemName", m_strLocalSystemName);
    const DWORD dwBytes = static_cast<DWORD>(m_wDiskSpaceWarningMB) << 20;
    // Comparing in bytes posts the disk check only when the stored level really changes. A stored
    // 1572864 (1.5 MB) loads as 1 and comes back as 1048576, which counts as a change.
    if (dwBytes != App().settings.GetDiskSpaceWarningLevel()) {
        App().settings.SetDiskSpaceWarningLevel(dwBytes);
        if (Host())
            Host()->PostDiskSpaceCheck();
    }
    SetPageModified(false);
}

void CLODialing::RestorePageState()
{
    SetHelpContext(13);
    // The controls are hidden but still filled below, because ValidatePage and SavePageState read
    // them whatever the skin.
    if (Host() && !Host()->IsAdvancedCpi())
        for (int id : {IDC_DIAL_NAME_GROUP, IDC_DIAL_NAME_LABEL, IDC_DIAL_SYSTEM_NAME,
                       IDC_DIAL_DISK_GROUP, IDC_DIAL_DISK_LABEL, IDC_DIAL_DISK_LEVEL})
            if (QWidget* control = GetDlgItem(id))
                control->hide();
    CheckDlgButton(IDC_DIAL_REDIAL, m_bUsePersistentDial ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_DIAL_RETRIES, static_cast<UINT>(m_nPersistentDialRetries), TRUE);
    SetDlgItemInt(IDC_DIAL_INTERVAL, static_cast<UINT>(m_nPersistentDialInterval), TRUE);
    EnableRevert();
    if (auto* name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_DIAL_SYSTEM_NAME)))
        name->setMaxLength(kMaxSystemNameTyped);
    SetDlgItemText(IDC_DIAL_SYSTEM_NAME, m_strLocalSystemName);
    SetDlgItemInt(IDC_DIAL_DISK_LEVEL, m_wDiskSpaceWarningMB, FALSE);
    // Has to follow the check box above, whose state decides which fields are enabled.
    UpdateControls();
}

void CLODialing::SavePageState()
{
    m_bUsePersistentDial = IsDlgButtonChecked(IDC_DIAL_REDIAL) ? TRUE : FALSE;
    m_nPersistentDialRetries = static_cast<int>(GetDlgItemInt(IDC_DIAL_RETRIES, nullptr, TRUE));
    m_nPersistentDialInterval = static_cast<int>(GetDlgItemInt(IDC_DIAL_INTERVAL, nullptr, TRUE));
    m_strLocalSystemName = GetDlgItemText(IDC_DIAL_SYSTEM_NAME).substr(0, kMaxSystemName);
    m_wDiskSpaceWarningMB = static_cast<WORD>(GetDlgItemInt(IDC_DIAL_DISK_LEVEL, nullptr, FALSE));
}

BOOL CLODialing::ValidatePage()
{
    // Both redial fields are checked even while redial is off and they are disabled, since
    // SavePageState takes their values over in either case.
    if (!IsIntInRange(IDC_DIAL_RETRIES, 1, 999))
        return Refuse(IDC_DIAL_RETRIES, IDS_DIAL_RETRIES_RANGE);
    if (!IsIntInRange(IDC_DIAL_INTERVAL, 0, 9999))
        return Refuse(IDC_DIAL_INTERVAL, IDS_DIAL_INTERVAL_RANGE);
    if (!IsIntInRange(IDC_DIAL_DISK_LEVEL, kMinDiskMB, kMaxDiskMB))
        return Refuse(IDC_DIAL_DISK_LEVEL, IDS_DIAL_DISK_RANGE);
    return TRUE;
}

void CLODialing::DefaultPageData()
{
    m_bUsePersistentDial = IsRedialAllowed();
    m_nPersistentDialRetries = 10;
    m_nPersistentDialInterval = 60;
    m_strLocalSystemName = DefaultSystemName();
    m_wDiskSpaceWarningMB = 1;
}

// Works from the box as it stands now, so it can run after a restore or after any change. Where
// redial is forbidden, the field and the box are both cleared, so that SavePageState cannot read a
// forbidden choice back from the box.
void CLODialing::UpdateControls()
{
    const bool bAllowed = IsRedialAllowed();
    if (!bAllowed) {
        m_bUsePersistentDial = FALSE;
        CheckDlgButton(IDC_DIAL_REDIAL, BST_UNCHECKED);
    }
    EnableDlgItem(IDC_DIAL_REDIAL, bAllowed);
    const BOOL bOn = bAllowed && IsDlgButtonChecked(IDC_DIAL_REDIAL) ? TRUE : FALSE;
    for (int id :
         {IDC_DIAL_RETRIES, IDC_DIAL_RETRIES_LABEL, IDC_DIAL_INTERVAL, IDC_DIAL_INTERVAL_LABEL})
        EnableDlgItem(id, bOn);
}

void CLODialing::OnFieldChanged(int)
{
    UpdateControls();
}
