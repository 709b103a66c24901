// CLOTelephony: the options sheet's first page: the telephone line the system uses, the dialling
// location (with its calling card and area code), the user's own number, where sounds play and
// whether tool tips show. Everything goes to the configuration on OK, except the location, which
// goes to the telephony interface; the dialling-rules button makes the chosen location current
// at once. The line list is disabled while a call is in progress. Configure opens the settings of
// the chosen line's kind (a SIP line's account); New SIP Account makes a line of the kind that
// makes new lines, which the list then shows chosen.
#pragma once

#include "settings/COptionsPage.h"

#include <string>

class CLineSettings;

class CLOTelephony : public COptionsPage
{
public:
    explicit CLOTelephony(const CSettingsApp& app);

    void LoadPageData() override;
    void SavePageData() override;
    void RestorePageState() override;
    void SavePageState() override;
    BOOL ValidatePage() override;
    void DefaultPageData() override;

    std::string m_strLineName;
    DWORD m_dwLocationId = 0;
    std::string m_strLocalNumber;
    int m_nPlaybackDevice = 1;
    BOOL m_bToolTips = TRUE;

protected:
    void OnFieldChanged(int id) override;
    BOOL OnPageButton(int id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillLineList();
    void FillLocationList();
    void ShowCallingCard();
    void ShowAreaCode();
    void FillPlaybackDevices();
    void OnLocationChanged();
    void OnLineConfigure();
    // The settings of that line of the kind; an empty name: a new line.
    void EditLineSettings(CLineSettings& settings, const std::string& strLineName);
    void OnDialingProperties();
    DWORD SelectedLocation() const;
};
