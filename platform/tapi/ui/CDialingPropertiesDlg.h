// CDialingPropertiesDlg: the dialing-properties dialog of the telephony interface.
//
// The user chooses the location he dials from and edits the locations' codes (country, area,
// outside line, long distance, tone or pulse) and the calling card a location dials with, with
// its number, which is shown masked. New adds a location. OK saves every location and card that
// was changed and makes the chosen location current; Cancel saves nothing. A location without a
// country code is refused with a message and the dialog stays. Without any location it offers a
// first one, named like every location without a name, which OK saves under that name.
//
// Install puts it behind CTapiLine::TranslateDialog; start-up installs it, and the setup wizard
// and the options sheet open it through the line.
#pragma once

#include "platform/tapi/CTapiCallingCard.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/ui/CDialog.h"

#include <QString>
#include <vector>

class QComboBox;

class CDialingPropertiesDlg : public CDialog
{
public:
    explicit CDialingPropertiesDlg(CWnd* pParent = nullptr);

    // Makes CTapiLine::TranslateDialog run this dialog over the owner window.
    static void Install();
    // How a location is named to the user: its name, or for one without a name "Location" and
    // its number (string IDS_DP_UNNAMED_LOCATION).
    static QString LocationTitle(const CTapiLocation& location);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillLocationList();
    void ShowLocation(int index);
    // Takes the controls into the location shown; FALSE when its country code is no number.
    BOOL TakeLocation();
    void OnNewLocation();
    void OnLocationChanged();
    void EnableCard();
    std::string Caption() const;

    std::vector<CTapiLocation> m_locations;
    std::vector<CTapiCallingCard> m_cards;
    std::vector<bool> m_cardChanged;
    int m_nShown = -1;
    QComboBox* m_pLocations = nullptr;
    QComboBox* m_pCards = nullptr;
};
