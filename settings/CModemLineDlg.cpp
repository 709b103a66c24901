/*
 * Edits a working copy of one modem's settings and shows the state of its running line. UpdateData
 * drives DoDataExchange, which fills the controls from m_modem or checks what was typed and
 * replaces m_modem as a whole. OnOK then hands m_modem to the modem line kind and closes the
 * dialog unless the save fails. Apart from that, a signal from the line refreshes the state text
 * through ShowState.
 */
#include "settings/CModemLineDlg.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/OptionsIds.h"
#include "uisupport/MessageBox.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kSpeeds[] = {9600, 19200, 38400, 57600, 115200, 230400, 460800};

// A string that cannot be loaded becomes empty text instead of an error.
std::string text(const CResourceModuleStack& resources, UINT id)
{
    return resources.Current().LoadString(id).value_or(std::string());
}

QString trimmed(const std::string& value)
{
    return QString::fromStdString(value).trimmed();
}

} // namespace

CModemLineDlg::CModemLineDlg(CModemLineKind& modems, ModemSettings modem,
                             CResourceModuleStack& resources, CWnd* pParent)
    : CContextHelpDialog(IDD_MODEM_LINE, pParent), m_modems(modems), m_modem(std::move(modem)),
      m_resources(resources)
{
}

const DWORD* CModemLineDlg::GetHelpIds() const
{
    static const DWORD kHelpIds[] = {0, 0};
    return kHelpIds;
}

BOOL CModemLineDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    // The caption names the modem's line, as the line list does.
    GetWidget()->setWindowTitle(m_modem.m_strLineName);
    for (int id : {IDC_MODEM_PORT, IDC_MODEM_INIT})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
            edit->setMaxLength(255);
    if (auto* country = qobject_cast<QLineEdit*>(GetDlgItem(IDC_MODEM_COUNTRY)))
        country->setMaxLength(2);
    // Without a running line there is nothing to follow, and the state stays as first shown. The
    // dialog's widget is the connection's context, so Qt drops the connection with the widget and
    // the captured this is not used after that.
    if (CModemLine* line = m_modems.FindLine(m_modem.m_strLineName.toStdString()))
        QObject::connect(line, &CModemLine::readyChanged, GetWidget(), [this] { ShowState(); });
    ShowState();
    return TRUE;
}

void CModemLineDlg::ShowState()
{
    const CModemLine* line = m_modems.FindLine(m_modem.m_strLineName.toStdString());
    // Silent is the fallback, both for no running line and for a line that is neither ready nor in
    // one of the two named troubles. Ready is tested first, so it wins over a trouble value.
    UINT id = IDS_MODEM_STATE_SILENT;
    if (line && line->isReady())
        id = IDS_MODEM_STATE_READY;
    else if (line && line->trouble() == CModemLine::Trouble::Port)
        id = IDS_MODEM_STATE_PORT;
    else if (line && line->trouble() == CModemLine::Trouble::NoVoice)
        id = IDS_MODEM_STATE_NO_VOICE;
    SetDlgItemText(IDC_MODEM_STATE, text(m_resources, id));
}

void CModemLineDlg::DoDataExchange(CDataExchange* pDX)
{
    // The exchange works on local strings, so text that is later refused never reaches m_modem.
    std::string port = m_modem.m_strPort.toStdString();
    std::string speed = std::to_string(m_modem.m_nSpeed);
    std::string init = m_modem.m_strInit.toStdString();
    std::string country = m_modem.m_strCountry.toStdString();
    DDX_Text(pDX, IDC_MODEM_PORT, port);
    DDX_Text(pDX, IDC_MODEM_SPEED, speed);
    DDX_Text(pDX, IDC_MODEM_INIT, init);
    DDX_Text(pDX, IDC_MODEM_COUNTRY, country);
    if (!pDX->m_bSaveAndValidate)
        return;

    // Changes gather in a copy that replaces m_modem after the last check; a refusal at any field
    // leaves the earlier settings whole.
    ModemSettings modem = m_modem;
    modem.m_strPort = trimmed(port);
    if (modem.m_strPort.isEmpty()) {
        pDX->PrepareCtrl(IDC_MODEM_PORT);
        return pDX->Fail(text(m_resources, IDS_MODEM_PORT_MISSING));
    }
    bool read = false;
    modem.m_nSpeed = trimmed(speed).toInt(&read);
    // Two ways to fail: "fast" is no number, so read stays false, while "14400" converts but is
    // not in kSpeeds. " 9600 " passes, as the blanks are trimmed first.
    if (!read ||
        std::find(std::begin(kSpeeds), std::end(kSpeeds), modem.m_nSpeed) == std::end(kSpeeds)) {
        pDX->PrepareCtrl(IDC_MODEM_SPEED);
        return pDX->Fail(text(m_resources, IDS_MODEM_SPEED_INVALID));
    }
    // The commands go to the modem as one command line: nothing that would end it early.
    modem.m_strInit = trimmed(init);
    // An empty command passes. A tab or line break inside the text is below 0x20 and is refused;
    // at the ends, trimming has already removed it.
    if (std::any_of(modem.m_strInit.begin(), modem.m_strInit.end(),
                    [](QChar c) { return c.unicode() < 0x20 || c.unicode() > 0x7e; })) {
        pDX->PrepareCtrl(IDC_MODEM_INIT);
        return pDX->Fail(text(m_resources, IDS_MODEM_INIT_INVALID));
    }
    // Upper-casing comes before the check, so "b5" is accepted and kept as "B5". An empty country
    // passes as well, because all_of holds for no characters.
    modem.m_strCountry = trimmed(country).toUpper();
    if (!std::all_of(modem.m_strCountry.begin(), modem.m_strCountry.end(),
                     [](QChar c) { return c.isDigit() || (c >= u'A' && c <= u'F'); })) {
        pDX->PrepareCtrl(IDC_MODEM_COUNTRY);
        return pDX->Fail(text(m_resources, IDS_MODEM_COUNTRY_INVALID));
    }
    m_modem = modem;
}

void CModemLineDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The result has two levels: no value means the save failed and the dialog stays open, while a
    // value of false means it succeeded but the user is told about the call before the dialog
    // closes.
    const auto saved = m_modems.Save(m_modem);
    if (!saved) {
        MessageBoxId(this, IDS_MODEM_NOT_SAVED, 0, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!saved.value())
        MessageBoxId(this, IDS_MODEM_AFTER_THE_CALL, 0, MB_OK | MB_ICONINFORMATION);
    EndDialog(IDOK);
}
