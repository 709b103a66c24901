/*
 * The dialog works on copies: OnInitDialog loads the locations and calling cards it can read into
 * m_locations and m_cards, and nothing is saved before OnOK. The controls hold one location at a
 * time, the one m_nShown indexes. TakeLocation moves the controls into it and ShowLocation brings
 * another into the controls, so TakeLocation has to succeed before the shown location changes. The
 * rows of the two lists follow the order of the two vectors, which lets a row number serve as an
 * index.
 */
#include "platform/tapi/ui/CDialingPropertiesDlg.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/tapi/TapiTypes.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/MessageBoxPresenter.h"
#include "resources/module/TelephonyIds.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

std::string LoadText(UINT id)
{
    // An id without a string gives empty text.
    return CResourceModuleStack::Process().Current().LoadString(id).value_or("");
}

} // namespace

QString CDialingPropertiesDlg::LocationTitle(const CTapiLocation& location)
{
    if (!location.GetLocationName().empty())
        return QString::fromStdString(location.GetLocationName());
    // When the string cannot be formatted the bare number stands in: an unnamed location with id 3
    // is then titled "3", not left blank.
    auto title = CResourceModuleStack::Process().Current().FormatString(
        IDS_DP_UNNAMED_LOCATION, {FormatArg(location.GetPermanentLocationId())});
    return QString::fromStdString(title.ok() ? title.value()
                                             : std::to_string(location.GetPermanentLocationId()));
}

std::string CDialingPropertiesDlg::Caption() const
{
    return GetWidget() ? GetWidget()->windowTitle().toStdString() : std::string();
}

CDialingPropertiesDlg::CDialingPropertiesDlg(CWnd* pParent)
    : CDialog(IDD_DIALING_PROPERTIES, pParent)
{
}

void CDialingPropertiesDlg::Install()
{
    // The handler ignores its second argument and reports LINEERR_OK whichever button closed the
    // dialog.
    CTapiLine::SetTranslateDialog([](HWND owner, std::string_view) {
        CDialingPropertiesDlg dlg(CWnd::FromHandle(owner));
        dlg.DoModal();
        return LINEERR_OK;
    });
}

BOOL CDialingPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pLocations = qobject_cast<QComboBox*>(GetDlgItem(IDC_DP_LOCATION));
    m_pCards = qobject_cast<QComboBox*>(GetDlgItem(IDC_DP_CARD));
    for (DWORD i = 0; i < CTapiLocation::GetNumLocations(); ++i) {
        CTapiLocation location;
        // An entry that cannot be read is left out, so an index into m_locations need not be the
        // index CTapiLocation uses.
        if (location.FindLocationIndex(i))
            m_locations.push_back(location);
    }
    if (m_locations.empty()) {
        CTapiLocation first;
        // The id comes first because LocationTitle builds the name of an unnamed location from it.
        // From here on m_locations has at least one element, which ShowLocation, OnNewLocation and
        // OnOK rely on when they index it.
        first.SetPermanentLocationId(1);
        first.SetLocationName(LocationTitle(first).toStdString());
        m_locations.push_back(first);
    }
    for (DWORD i = 0; i < CTapiCallingCard::GetNumCards(); ++i) {
        CTapiCallingCard card;
        if (card.FindCallingCardIndex(i)) {
            m_cards.push_back(card);
            // The permanent id goes along as item data: ShowLocation finds a location's card by it
            // and TakeLocation reads it back as the preferred card.
            if (m_pCards)
                m_pCards->addItem(QString::fromStdString(card.GetCardName()),
                                  static_cast<uint>(card.GetPermanentCardId()));
        }
    }
    m_cardChanged.assign(m_cards.size(), false);
    FillLocationList();
    const DWORD current = CTapiLocation::GetCurrentLocationId();
    // Row 0 is shown when no location has the current id.
    int shown = 0;
    for (std::size_t i = 0; i < m_locations.size(); ++i)
        if (m_locations[i].GetPermanentLocationId() == current)
            shown = static_cast<int>(i);
    ShowLocation(shown);
    return TRUE;
}

void CDialingPropertiesDlg::FillLocationList()
{
    if (!m_pLocations)
        return;
    // Clearing and refilling moves the list's current row. With signals blocked this does not come
    // back as a choice of the user's; the caller selects the right row through ShowLocation
    // afterwards.
    const QSignalBlocker blocker(m_pLocations);
    m_pLocations->clear();
    for (const CTapiLocation& location : m_locations)
        m_pLocations->addItem(LocationTitle(location));
}

void CDialingPropertiesDlg::ShowLocation(int index)
{
    m_nShown = index;
    const CTapiLocation& location = m_locations[static_cast<std::size_t>(index)];
    if (m_pLocations) {
        const QSignalBlocker blocker(m_pLocations);
        m_pLocations->setCurrentIndex(index);
    }
    SetDlgItemText(IDC_DP_NAME, location.GetLocationName());
    SetDlgItemText(IDC_DP_COUNTRY, std::to_string(location.GetCountryCode()));
    SetDlgItemText(IDC_DP_AREA, location.GetCityCode());
    SetDlgItemText(IDC_DP_LOCAL_ACCESS, location.GetLocalAccessCode());
    SetDlgItemText(IDC_DP_LD_ACCESS, location.GetLongDistanceAccessCode());
    CheckRadioButton(IDC_DP_TONE, IDC_DP_PULSE,
                     location.GetOptions() & LINELOCATIONOPTION_PULSEDIAL ? IDC_DP_PULSE
                                                                          : IDC_DP_TONE);
    const DWORD card = location.GetPreferredCardId();
    // The lookup gives -1 for a card id that is not in the list. The box is ticked only for a
    // nonzero id that was found.
    const int cardIndex = m_pCards ? m_pCards->findData(static_cast<uint>(card)) : -1;
    CheckDlgButton(IDC_DP_USE_CARD, card != 0 && cardIndex >= 0 ? BST_CHECKED : BST_UNCHECKED);
    if (m_pCards && cardIndex >= 0)
        m_pCards->setCurrentIndex(cardIndex);
    // This comes last because it reads the box and the card row set just above.
    EnableCard();
}

void CDialingPropertiesDlg::EnableCard()
{
    const BOOL bUse =
        IsDlgButtonChecked(IDC_DP_USE_CARD) == BST_CHECKED && m_pCards && m_pCards->count() > 0;
    EnableDlgItem(IDC_DP_CARD, bUse);
    EnableDlgItem(IDC_DP_CARD_NUMBER, bUse);
    const int card = m_pCards ? m_pCards->currentIndex() : -1;
    // The number is filled in from m_cards for the row now chosen, and emptied while no card is
    // used.
    SetDlgItemText(IDC_DP_CARD_NUMBER, bUse && card >= 0
                                           ? m_cards[static_cast<std::size_t>(card)].GetCardNumber()
                                           : std::string());
}

BOOL CDialingPropertiesDlg::TakeLocation()
{
    // Nothing has been shown yet, so there is nothing to take.
    if (m_nShown < 0)
        return TRUE;
    const std::string country = GetDlgItemText(IDC_DP_COUNTRY);
    const long code = std::atol(country.c_str());
    // Both tests are needed: "49" passes, "4a" converts to 4 and is caught by its letter, while
    // "0" and an empty field convert to 0. The check stands before the first setter, so a refused
    // entry leaves the location as it was.
    if (code <= 0 || country.find_first_not_of("0123456789") != std::string::npos) {
        MessageBoxOwned(this, LoadText(IDS_DP_BAD_COUNTRY), Caption(), MB_OK | MB_ICONWARNING);
        GotoDlgCtrl(GetDlgItem(IDC_DP_COUNTRY));
        return FALSE;
    }
    CTapiLocation& location = m_locations[static_cast<std::size_t>(m_nShown)];
    location.SetLocationName(GetDlgItemText(IDC_DP_NAME));
    location.SetCountryCode(static_cast<DWORD>(code));
    location.SetCityCode(GetDlgItemText(IDC_DP_AREA));
    location.SetLocalAccessCode(GetDlgItemText(IDC_DP_LOCAL_ACCESS));
    location.SetLongDistanceAccessCode(GetDlgItemText(IDC_DP_LD_ACCESS));
    // Only the pulse bit is replaced; the location's other options survive the edit.
    DWORD options = location.GetOptions() & ~LINELOCATIONOPTION_PULSEDIAL;
    if (IsDlgButtonChecked(IDC_DP_PULSE) == BST_CHECKED)
        options |= LINELOCATIONOPTION_PULSEDIAL;
    location.SetOptions(options);
    const bool bUse = IsDlgButtonChecked(IDC_DP_USE_CARD) == BST_CHECKED && m_pCards &&
                      m_pCards->currentIndex() >= 0;
    location.SetPreferredCardId(bUse ? m_pCards->currentData().toUInt() : 0);
    if (bUse) {
        const auto card = static_cast<std::size_t>(m_pCards->currentIndex());
        const std::string number = GetDlgItemText(IDC_DP_CARD_NUMBER);
        // Only a number that differs marks its card, and OnOK saves marked cards only.
        if (number != m_cards[card].GetCardNumber()) {
            m_cards[card].SetCardNumber(number);
            m_cardChanged[card] = true;
        }
    }
    // The name may have been edited, so the row's title is renewed.
    if (m_pLocations)
        m_pLocations->setItemText(m_nShown, LocationTitle(location));
    return TRUE;
}

BOOL CDialingPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_DP_NEW:
        // The dialog's own controls answer TRUE for their other notifications too, which therefore
        // do not reach CDialog.
        if (HIWORD(wParam) == BN_CLICKED)
            OnNewLocation();
        return TRUE;
    case IDC_DP_LOCATION:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnLocationChanged();
        return TRUE;
    case IDC_DP_USE_CARD:
        if (HIWORD(wParam) == BN_CLICKED)
            EnableCard();
        return TRUE;
    case IDC_DP_CARD:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            EnableCard();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

void CDialingPropertiesDlg::OnLocationChanged()
{
    const int chosen = m_pLocations ? m_pLocations->currentIndex() : -1;
    if (chosen < 0 || chosen == m_nShown)
        return;
    // The list already stands on the new row, but the controls still hold the location m_nShown
    // names. If that one is refused, the list goes back to it, with signals blocked so that the
    // step back is not taken for another choice.
    if (!TakeLocation()) {
        const QSignalBlocker blocker(m_pLocations);
        m_pLocations->setCurrentIndex(m_nShown);
        return;
    }
    ShowLocation(chosen);
}

void CDialingPropertiesDlg::OnNewLocation()
{
    if (!TakeLocation())
        return;
    // The new id is one above the highest in use: with ids 1 and 4 it is 5, so gaps are not filled
    // and no id is used twice.
    DWORD id = 0;
    for (const CTapiLocation& location : m_locations)
        id = std::max(id, location.GetPermanentLocationId());
    // A new location starts from the one shown: most are in the same country.
    CTapiLocation location = m_locations[static_cast<std::size_t>(m_nShown)];
    location.SetPermanentLocationId(id + 1);
    location.SetLocationName(LoadText(IDS_DP_NEW_LOCATION));
    m_locations.push_back(location);
    FillLocationList();
    // The new location was appended, so it has the last row.
    ShowLocation(static_cast<int>(m_locations.size()) - 1);
    if (auto* name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_DP_NAME))) {
        GotoDlgCtrl(name);
        name->selectAll();
    }
}

void CDialingPropertiesDlg::OnOK()
{
    if (!TakeLocation())
        return;
    bool bSaved = true;
    // Save stands to the left of &&, so it runs even after an earlier failure and one bad location
    // does not keep the rest from being saved. The cards and the current location below follow the
    // same pattern.
    for (const CTapiLocation& location : m_locations)
        bSaved = location.Save().ok() && bSaved;
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        if (m_cardChanged[i])
            bSaved = m_cards[i].Save().ok() && bSaved;
    bSaved = CTapiLocation::SetCurrentLocationId(
                 m_locations[static_cast<std::size_t>(m_nShown)].GetPermanentLocationId())
                 .ok() &&
             bSaved;
    // One message covers whatever failed, and the dialog closes all the same.
    if (!bSaved)
        MessageBoxOwned(this, LoadText(IDS_DP_NOT_SAVED), Caption(), MB_OK | MB_ICONWARNING);
    EndDialog(IDOK);
}
