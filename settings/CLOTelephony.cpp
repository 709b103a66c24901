/*
 * Keeps the page's values in members that sit between the store and the controls: LoadPageData and
 * SavePageData face the configuration, RestorePageState and SavePageState face the controls. The
 * fill functions choose their list entry from the matching member, so a member has to be set
 * before its list is filled. The dialling location is read from and written to the telephony layer
 * through two helpers here. Configuring a line or making a new one can change which lines exist,
 * so that path first saves the controls into the members and then rebuilds the line and playback
 * lists from them.
 */
#include "settings/CLOTelephony.h"

#include "app/CAppLine.h"
#include "app/CAppPaths.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineSettings.h"
#include "platform/media/QRVLine.h"
#include "platform/registry/CProfileFile.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/tapi/CTapiApp.h"
#include "platform/tapi/CTapiCallingCard.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/tapi/ui/CDialingPropertiesDlg.h"
#include "platform/win/WinMessages.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/SetupIds.h"
#include "settings/COptionsHost.h"
#include "settings/TapiLineList.h"
#include "uisupport/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Enforced while typing, through the edit's maximum length; neither ValidatePage nor SavePageState
// cuts the number again.
constexpr int kMaxLocalNumber = 80;
// ValidatePage and SavePageState both cut the line name to this length, so the name that is
// checked is the name that is kept.
constexpr std::size_t kMaxLineName = 100;

std::string defaultLineName(CAppLine& line)
{
    std::string name;
    line.GetDefaultTapiLineName(name);
    return name;
}

// The running telephony object answers when there is one, otherwise the static interface does.
// makeLocationCurrent chooses its target by the same test; keep the two alike, or a location just
// made current may not be the one read back.
DWORD currentLocation()
{
    const CTapiApp* tapi = CTapiApp::Current();
    return tapi ? tapi->GetCurrentLocationId() : CTapiLocation::GetCurrentLocationId();
}

void makeLocationCurrent(DWORD dwId)
{
    if (CTapiApp* tapi = CTapiApp::Current())
        tapi->SetCurrentLocationId(dwId);
    else
        (void)CTapiLocation::SetCurrentLocationId(dwId);
}

} // namespace

CLOTelephony::CLOTelephony(const CSettingsApp& app) : COptionsPage(IDD_LO_TELEPHONY, app) {}

void CLOTelephony::LoadPageData()
{
    m_strLineName = ConfigString("TapiLineName");
    if (m_strLineName.empty())
        m_strLineName = defaultLineName(App().line);
    // Zero means the line can be used; any other result is a reason code. An unusable name is
    // dropped here, whether it was stored or came from the default, so the page does not open on a
    // line that ValidatePage would refuse.
    if (!m_strLineName.empty() && App().line.IsTapiLineSupported(m_strLineName) != 0)
        m_strLineName.clear();
    m_dwLocationId = currentLocation();
    m_strLocalNumber = LineString("LocalPhoneNumber");
    m_nPlaybackDevice = ConfigInt("PlaybackDevice", 1);
    // Any nonzero value counts as on and is written back as 1: a stored 5 loads as TRUE and is
    // saved as 1.
    m_bToolTips = ConfigInt("ToolTips", 1) != 0 ? TRUE : FALSE;
    // Loading is no change by the user, even where the default line name took the place of an
    // empty stored one.
    SetPageModified(false);
}

void CLOTelephony::SavePageData()
{
    SetConfigString("TapiLineName", m_strLineName);
    makeLocationCurrent(m_dwLocationId);
    SetLineString("LocalPhoneNumber", m_strLocalNumber);
    SetConfigInt("PlaybackDevice", m_nPlaybackDevice);
    SetConfigInt("ToolTips", m_bToolTips ? 1 : 0);
    SetPageModified(false);
}

void CLOTelephony::RestorePageState()
{
    SetHelpContext(14);
    // Both list functions look up the member to decide which entry is chosen, so this must run
    // after LoadPageData or DefaultPageData has set the members.
    FillLineList();
    FillLocationList();
    if (auto* number = qobject_cast<QLineEdit*>(GetDlgItem(IDC_TEL_LOCAL_NUMBER)))
        number->setMaxLength(kMaxLocalNumber);
    SetDlgItemText(IDC_TEL_LOCAL_NUMBER, m_strLocalNumber);
    CheckDlgButton(IDC_TEL_TOOL_TIPS, m_bToolTips ? BST_CHECKED : BST_UNCHECKED);
    FillPlaybackDevices();
    EnableRevert();
}

void CLOTelephony::SavePageState()
{
    m_strLocalNumber = GetDlgItemText(IDC_TEL_LOCAL_NUMBER);
    m_strLineName = GetDlgItemText(IDC_TEL_LINE).substr(0, kMaxLineName);
    // With nothing chosen in the list, SelectedLocation hands back m_dwLocationId itself, so the
    // assignment changes nothing.
    m_dwLocationId = SelectedLocation();
    // Without a chosen entry the member keeps its earlier device instead of becoming 0, which
    // toInt() would give for missing data.
    if (const auto* devices = qobject_cast<QComboBox*>(GetDlgItem(IDC_TEL_PLAYBACK));
        devices && devices->currentIndex() >= 0)
        m_nPlaybackDevice = devices->currentData().toInt();
    m_bToolTips = IsDlgButtonChecked(IDC_TEL_TOOL_TIPS) ? TRUE : FALSE;
}

// Reads the controls and not the members, so it judges what is on screen even before SavePageState
// has copied it.
BOOL CLOTelephony::ValidatePage()
{
    // The own number may stay empty (the setup wizard lets it be skipped, and no line needs it
    // to take calls); what is typed must be a number.
    const std::string number = GetDlgItemText(IDC_TEL_LOCAL_NUMBER);
    if (!number.empty() && kxhelpCountDialableCharacters(number) == 0)
        return Refuse(IDC_TEL_LOCAL_NUMBER, IDS_TEL_NUMBER_INVALID);
    const std::string line = GetDlgItemText(IDC_TEL_LINE).substr(0, kMaxLineName);
    // The entry for no line is recognised by its displayed text. FillLineList has to fill the list
    // with the same string resource, or the entry would be tested as a real line.
    if (line != LoadText(IDS_WIZ_NO_LINE)) {
        const int code = App().line.IsTapiLineSupported(line);
        if (code != 0) {
            ShowWarning(CAppLine::GetLineSupportMessageId(code));
            GotoDlgCtrl(GetDlgItem(IDC_TEL_LINE));
            return FALSE;
        }
    }
    return TRUE;
}

// Changes the members alone; the controls follow when RestorePageState runs. The default location
// is whichever one is current at that moment, not a fixed id.
void CLOTelephony::DefaultPageData()
{
    m_strLocalNumber.clear();
    m_strLineName = defaultLineName(App().line);
    m_dwLocationId = currentLocation();
    m_nPlaybackDevice = 1;
    m_bToolTips = TRUE;
}

void CLOTelephony::FillLineList()
{
    auto* lines = qobject_cast<QComboBox*>(GetDlgItem(IDC_TEL_LINE));
    if (!lines)
        return;
    FillTapiLineList(*lines, LoadText(IDS_WIZ_NO_LINE), m_strLineName);
    // The line may not change under a call.
    lines->setEnabled(!Host() || !Host()->IsCallInProgress());
}

void CLOTelephony::FillLocationList()
{
    auto* locations = qobject_cast<QComboBox*>(GetDlgItem(IDC_TEL_LOCATION));
    if (!locations)
        return;
    locations->clear();
    const DWORD count = CTapiLocation::GetNumLocations();
    // An index that cannot be read is skipped, so row numbers and location indexes can differ: if
    // index 1 of three fails, index 2 lands in row 1. That is why the permanent id is kept as item
    // data and the row to choose is count() - 1.
    for (DWORD index = 0; index < count; ++index) {
        CTapiLocation location;
        if (!location.FindLocationIndex(index))
            continue;
        locations->addItem(CDialingPropertiesDlg::LocationTitle(location),
                           static_cast<qulonglong>(location.GetPermanentLocationId()));
        if (location.GetPermanentLocationId() == m_dwLocationId)
            locations->setCurrentIndex(locations->count() - 1);
    }
    // An id that is no longer among the locations falls back to the first row, so the labels below
    // have a location to describe.
    if (locations->currentIndex() < 0 && locations->count() > 0)
        locations->setCurrentIndex(0);
    // Both labels are worked out from the chosen row, so they come after the selection is settled.
    ShowCallingCard();
    ShowAreaCode();
}

DWORD CLOTelephony::SelectedLocation() const
{
    const auto* locations = qobject_cast<QComboBox*>(GetDlgItem(IDC_TEL_LOCATION));
    if (!locations || locations->currentIndex() < 0)
        return m_dwLocationId;
    // The id was stored as qulonglong because QVariant has a constructor for that type; it came
    // from a DWORD, so narrowing it loses nothing.
    return static_cast<DWORD>(locations->currentData().toULongLong());
}

void CLOTelephony::ShowCallingCard()
{
    // A location that dials without a calling card says so, rather than leaving the label bare.
    CTapiLocation location;
    CTapiCallingCard card;
    // Two lookups in a row: the location's id gives its preferred card id, and that gives the
    // card. A failure in either one shows the text for no calling card.
    if (location.FindLocationPermanentId(SelectedLocation()) &&
        card.FindCallingCardPermanentId(location.GetPreferredCardId()))
        SetDlgItemText(IDC_TEL_CALLING_CARD, card.GetCardName());
    else
        SetDlgItemText(IDC_TEL_CALLING_CARD, LoadText(IDS_TEL_NO_CALLING_CARD));
}

void CLOTelephony::ShowAreaCode()
{
    CTapiLocation location;
    // Unlike the calling card, an unknown location leaves the label's earlier text in place.
    if (GetDlgItem(IDC_TEL_AREA_CODE) && location.FindLocationPermanentId(SelectedLocation()))
        SetDlgItemText(IDC_TEL_AREA_CODE, location.GetCityCode());
}

void CLOTelephony::FillPlaybackDevices()
{
    auto* devices = qobject_cast<QComboBox*>(GetDlgItem(IDC_TEL_PLAYBACK));
    if (!devices)
        return;
    devices->clear();
    devices->addItem(QString::fromStdString(LoadText(IDS_TEL_SOUND_CARD)), 1);
    // Stays 0 when there is no line object to ask, and the handset is then not offered.
    DWORD caps = 0;
    if (QRVLine* line = App().line.GetKexoraLine())
        line->GetModemCaps(&caps);
    // The handset needs both the profile setting, which counts as on when absent, and the
    // capability bit.
    if (App().paths.GetProfile().GetProfileInt("HardwareOptions", "EnableHandset", 1) != 0 &&
        (caps & QRVCAP_TELEPHONE_HANDSET))
        devices->addItem(QString::fromStdString(LoadText(IDS_RA_HANDSET)), 2);
    // Devices are matched by item data (1 or 2), not by row. With 2 saved and no handset offered,
    // findData gives -1 and row 0, the sound card, is shown; the member still holds 2 until
    // SavePageState reads the 1 from the list.
    const int at = devices->findData(m_nPlaybackDevice);
    devices->setCurrentIndex(at >= 0 ? at : 0);
}

void CLOTelephony::OnLocationChanged()
{
    // The area code shown follows the location; that is no change of the user's.
    const bool bModified = IsPageModified();
    m_dwLocationId = SelectedLocation();
    ShowCallingCard();
    ShowAreaCode();
    SetPageModified(bModified);
    EnableRevert();
}

void CLOTelephony::OnLineConfigure()
{
    CTapiLine line;
    // A name that cannot be resolved to a line ends the command without a message.
    if (!line.FindLineName(GetDlgItemText(IDC_TEL_LINE)))
        return;
    // The first settings object that has the line handles it, and the function returns at once,
    // because Configure may have made the lines again.
    for (CLineSettings* settings : App().line.GetLineSettings())
        if (settings->HasLine(line.GetLineName())) {
            EditLineSettings(*settings, line.GetLineName());
            return;
        }
    // The virtual lines have no settings beyond what this sheet edits.
    auto message =
        App().resources.Current().FormatString(IDS_TEL_LINE_NOTHING_TO_SET, {line.GetLineName()});
    if (message)
        MessageBoxText(Owner(), message.value(), 0, MB_OK | MB_ICONINFORMATION);
}

void CLOTelephony::EditLineSettings(CLineSettings& settings, const std::string& strLineName)
{
    // No value means nothing was stored, so the lists and the modified flag stay as they were.
    const std::optional<std::string> stored = settings.Configure(Owner(), strLineName);
    if (!stored)
        return;
    // The lines were made again: the list shows the line, chosen, as a new line would be; after
    // a removal, the first line is chosen.
    SavePageState();
    // Must follow SavePageState, which has just put the old list text into this member. That call
    // also kept the chosen playback device, so refilling the device list below does not lose it.
    m_strLineName = *stored;
    FillLineList();
    FillPlaybackDevices();
    SetPageModified(true);
}

void CLOTelephony::OnDialingProperties()
{
    m_dwLocationId = SelectedLocation();
    // Happens before the dialog opens and does not depend on a line being found or on the dialog
    // succeeding.
    makeLocationCurrent(m_dwLocationId);
    CTapiLine line;
    if (line.FindLineName(GetDlgItemText(IDC_TEL_LINE)) &&
        line.TranslateDialog(GetSafeHwnd(), {}) == 0) {
        // The user may have chosen or made another location.
        m_dwLocationId = currentLocation();
        FillLocationList();
    }
    OnLocationChanged();
}

void CLOTelephony::OnFieldChanged(int id)
{
    if (id == IDC_TEL_LINE)
        FillPlaybackDevices();
}

BOOL CLOTelephony::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Another location is no change of the page's own values.
    if (LOWORD(wParam) == IDC_TEL_LOCATION) {
        // Other notifications of this list are swallowed too, so the base class sees none of them
        // and cannot count them as changes.
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnLocationChanged();
        return TRUE;
    }
    return COptionsPage::OnCommand(wParam, lParam);
}

BOOL CLOTelephony::OnPageButton(int id)
{
    switch (id) {
    case IDC_TEL_LINE_CONFIGURE:
        OnLineConfigure();
        return TRUE;
    case IDC_TEL_NEW_SIP_ACCOUNT:
        // The first kind that makes new lines is used, with an empty name asking for a new one.
        // The button counts as handled even when no kind offers this.
        for (CLineSettings* settings : App().line.GetLineSettings())
            if (settings->MakesNewLines()) {
                EditLineSettings(*settings, {});
                break;
            }
        return TRUE;
    case IDC_TEL_DIALING_PROPERTIES:
        OnDialingProperties();
        return TRUE;
    default:
        return FALSE;
    }
}
