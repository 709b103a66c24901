/*
 * Moves two per-line settings between the line's stored values, the member fields and the dialog's
 * controls. LoadPageData and SavePageData exchange the fields with storage; RestorePageState and
 * SavePageState exchange them with the controls, so a click is stored only once SavePageState and
 * then SavePageData have run.
 */
#include "settings/CLOCallerId.h"

#include "resources/module/OptionsIds.h"

CLOCallerId::CLOCallerId(const CSettingsApp& app) : COptionsPage(IDD_LO_CALLER_ID, app) {}

void CLOCallerId::LoadPageData()
{
    m_bCallerIdDisplay = LineInt("CallerIdDisplay", 1) != 0 ? TRUE : FALSE;
    const int lookup = LineInt("CallerIdLookup", 3);
    m_wCallerIdLookup = static_cast<WORD>(lookup >= 1 && lookup <= 3 ? lookup : 3);
    SetPageModified(false);
}

void CLOCallerId::SavePageData()
{
    SetLineInt("CallerIdDisplay", m_bCallerIdDisplay ? 1 : 0);
    SetLineInt("CallerIdLookup", m_wCallerIdLookup);
    SetPageModified(false);
}

void CLOCallerId::RestorePageState()
{
    SetHelpContext(9);
    CheckDlgButton(IDC_CID_DISPLAY, m_bCallerIdDisplay ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CID_PHONE_BOOK, m_wCallerIdLookup == 1);
    CheckDlgButton(IDC_CID_RECEIVED_OR_BOOK, m_wCallerIdLookup == 2);
    CheckDlgButton(IDC_CID_RECEIVED, m_wCallerIdLookup == 3);
    EnableRevert();
}

void CLOCallerId::SavePageState()
{
    m_bCallerIdDisplay = IsDlgButtonChecked(IDC_CID_DISPLAY) ? TRUE : FALSE;
    // The third choice is also the fallback: with no radio checked the result is 3, the value
    // LoadPageData gives a stored 0 or 7.
    m_wCallerIdLookup = IsDlgButtonChecked(IDC_CID_PHONE_BOOK)         ? 1
                        : IsDlgButtonChecked(IDC_CID_RECEIVED_OR_BOOK) ? 2
                                                                       : 3;
}

void CLOCallerId::DefaultPageData()
{
    m_bCallerIdDisplay = TRUE;
    m_wCallerIdLookup = 3;
}
