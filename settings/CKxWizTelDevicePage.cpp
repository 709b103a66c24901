/*
 * Lets the user choose the telephone line by name. Activate fills the list with m_strTelDevice as
 * the current choice, and NewLine can add a line and choose it. Store accepts the selected text if
 * it is the no-line entry or passes IsTapiLineSupported.
 */
#include "settings/CKxWizTelDevicePage.h"

#include "app/CAppLine.h"
#include "platform/line/CLineSettings.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"
#include "settings/TapiLineList.h"

#include <QComboBox>

CKxWizTelDevicePage::CKxWizTelDevicePage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_TELDEVICE, IDB_WIZ_LINE)
{
}

LRESULT CKxWizTelDevicePage::Activate()
{
    auto* lines = qobject_cast<QComboBox*>(GetDlgItem(IDC_WIZ_LINES));
    if (lines) {
        FillTapiLineList(*lines, LoadText(IDS_WIZ_NO_LINE), m_wizard.m_strTelDevice);
        // Where the line may not be changed, the list still shows it but is disabled.
        lines->setEnabled(m_wizard.m_bTelDeviceSelectable);
    }
    return Show(CKxWizard::kStepTelDevice, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizTelDevicePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_WIZ_NEW_SIP_ACCOUNT && HIWORD(wParam) == BN_CLICKED) {
        NewLine();
        return TRUE;
    }
    return CKxWizardPage::OnCommand(wParam, lParam);
}

// Uses only the first settings object that makes new lines, whatever its dialog returns. Without a
// result, m_strTelDevice and the list stay as they were.
void CKxWizTelDevicePage::NewLine()
{
    for (CLineSettings* settings : m_wizard.App().line.GetLineSettings()) {
        if (!settings->MakesNewLines())
            continue;
        // The lines are made again with the new one, which the list then shows chosen.
        if (const auto stored = settings->Configure(this, {})) {
            m_wizard.m_strTelDevice = *stored;
            if (auto* lines = qobject_cast<QComboBox*>(GetDlgItem(IDC_WIZ_LINES)))
                FillTapiLineList(*lines, LoadText(IDS_WIZ_NO_LINE), m_wizard.m_strTelDevice);
        }
        return;
    }
}

BOOL CKxWizTelDevicePage::Store()
{
    auto* lines = qobject_cast<QComboBox*>(GetDlgItem(IDC_WIZ_LINES));
    if (!lines || lines->currentIndex() < 0 || lines->currentText().isEmpty())
        return Refuse(IDS_WIZ_CHOOSE_LINE, IDC_WIZ_LINES);
    m_wizard.m_strTelDevice = lines->currentText().toStdString();
    // No line is a list entry kept as its text, so it is recognised by comparing text. It has to
    // be accepted before the support test, as it names no device.
    if (m_wizard.m_strTelDevice == LoadText(IDS_WIZ_NO_LINE))
        return TRUE;
    const int code = m_wizard.App().line.IsTapiLineSupported(m_wizard.m_strTelDevice);
    if (code == CAppLine::LNS_SUPPORTED)
        return TRUE;
    const std::string message = LoadText(CAppLine::GetLineSupportMessageId(code));
    if (!message.empty())
        return Refuse(message, IDC_WIZ_LINES);
    // A code without a message text still refuses the line, with just the focus moved to the list.
    FocusAndSelect(IDC_WIZ_LINES);
    return FALSE;
}
