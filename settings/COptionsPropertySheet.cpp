/*
 * Builds, runs and stores the options sheet. Run creates the pages and loads them, and DoModal
 * then hands control to OnCreate and OnCommand until OnOK or Cancel ends it. OnOK has the pages
 * take over their controls, sets the current configuration and switches the skin, all before Run
 * writes the pages' values and notifies the host. Pages reach the sheet through m_pOptions, which
 * they also use to set the help context.
 */
#include "settings/COptionsPropertySheet.h"

#include "app/CAppHelp.h"
#include "app/CAppSkins.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/win/WinMessages.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/ResourceIds.h"
#include "settings/CErrorLogDlg.h"
#include "settings/CLOAnswering.h"
#include "settings/CLOCallerId.h"
#include "settings/CLODialing.h"
#include "settings/CLOHold.h"
#include "settings/CLOLocalSettings.h"
#include "settings/CLOTelephony.h"
#include "settings/COptionsHost.h"
#include "uisupport/CHelpWindow.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/MessageBox.h"

#include <QAbstractButton>
#include <QString>
#include <memory>
#include <vector>

namespace {

constexpr const char* kAdvancedSkin = CAppSkins::kAdvancedSkin;
constexpr const char* kBasicSkin = CAppSkins::kBasicSkin;

// Compares without regard to case, so a stored skin name spelled differently does not look like a
// change of skin.
bool sameName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The current skin's name; the advanced skin while none is known.
std::string currentSkin(const CSettings& settings)
{
    std::string name = settings.GetCurrentCpiName().value_or(std::string());
    return name.empty() ? std::string(kAdvancedSkin) : name;
}

} // namespace

// The configuration name is taken now, so that OnOK can make the same one current again whatever
// happens while the sheet is open.
COptionsPropertySheet::COptionsPropertySheet(CWnd* pParent, COptionsHost& host,
                                             const CSettingsApp& app)
    : CTemplatePropertySheet(IDS_OPTIONS_CAPTION, pParent, 0),
      m_strConfiguration(app.settings.GetCurrentConfigurationName()), m_host(host), m_app(app)
{
}

bool COptionsPropertySheet::IsAdvancedSkinCurrent(const CSettings& settings)
{
    return sameName(currentSkin(settings), kAdvancedSkin);
}

INT_PTR COptionsPropertySheet::Run(COptionsHost& host, const CSettingsApp& app)
{
    COptionsPropertySheet sheet(host.GetPanelWindow(), host, app);
    sheet.SetLayoutTemplate(IDD_OPTIONS_SHEET_LAYOUT, IDC_SHEET_PAGE_AREA);

    // Read once, before the sheet runs: it decides the answering page's template and whether the
    // local page exists, and a skin switch at OK does not alter the pages already built.
    const bool bAdvanced = IsAdvancedSkinCurrent(app.settings);
    // Must be read before any page stores, as it is compared with the stored name afterwards to
    // tell the host whether the line changed.
    const std::string strLineBefore = app.settings.GetConfigString("TapiLineName", {});
    auto telephony = std::make_unique<CLOTelephony>(app);
    auto answering =
        std::make_unique<CLOAnswering>(bAdvanced ? IDD_LO_ANSWERING : IDD_LO_ANSWERING_BASIC, app);
    std::unique_ptr<CLOLocalSettings> local;
    if (bAdvanced)
        local = std::make_unique<CLOLocalSettings>(app);
    auto dialing = std::make_unique<CLODialing>(app);
    auto hold = std::make_unique<CLOHold>(app);
    std::unique_ptr<CLOCallerId> callerId;
    // A missing value counts as 0 and keeps the page; any other number leaves it out.
    if (app.settings.GetRegistryLocalDWord("\\Features", "DisableCallerID").value_or(0) == 0)
        callerId = std::make_unique<CLOCallerId>(app);

    // The sheet's order; stored in another (below).
    std::vector<COptionsPage*> pages = {telephony.get(), answering.get()};
    if (local)
        pages.push_back(local.get());
    pages.insert(pages.end(), {dialing.get(), hold.get()});
    if (callerId)
        pages.push_back(callerId.get());
    for (COptionsPage* page : pages) {
        // The page needs its sheet before it loads, because Host and Owner go through this
        // pointer.
        page->m_pOptions = &sheet;
        page->LoadPageData();
        sheet.AddPage(page);
    }

    const INT_PTR result = sheet.DoModal();
    if (result != IDOK)
        return result;
    // With all six pages the sheet shows telephony, answering, local, dialling, hold, caller ID,
    // but stores telephony, caller ID, hold, dialling, answering, local. A new page has to be
    // added to both lists, or it would be shown and never saved.
    std::vector<COptionsPage*> store = {telephony.get()};
    if (callerId)
        store.push_back(callerId.get());
    store.insert(store.end(), {hold.get(), dialing.get(), answering.get()});
    if (local)
        store.push_back(local.get());
    for (COptionsPage* page : store)
        page->SavePageData();
    const bool bLineChanged = app.settings.GetConfigString("TapiLineName", {}) != strLineBefore;
    // Called after the last page has stored, so the host finds the new values in the settings.
    host.OptionsStored(bLineChanged ? TRUE : FALSE);
    return result;
}

int COptionsPropertySheet::OnCreate()
{
    // A failed creation is passed on before any control is looked up.
    if (CTemplatePropertySheet::OnCreate() == -1)
        return -1;
    m_strSkin = currentSkin(m_app.settings);
    const bool bAdvanced = sameName(m_strSkin, kAdvancedSkin);
    if (auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_OPTIONS_ADVANCED_SKIN)))
        check->setChecked(bAdvanced);
    // Written as soon as the sheet opens with the advanced skin, not at OK.
    if (bAdvanced)
        m_app.settings.SetConfigInt("FirstTimeAdvancedCPI", 0);
    CenterWindow(CWnd::FromHandle(GetParent()));
    return 0;
}

BOOL COptionsPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        // Taken here so that this class's OnOK runs; a button not listed, Cancel among them, goes
        // to the base class.
        case IDOK:
            OnOK();
            return TRUE;
        case IDC_OPTIONS_HELP:
            OnHelp();
            return TRUE;
        case IDC_OPTIONS_ERROR_LOG:
            OnErrorLog();
            return TRUE;
        case IDC_OPTIONS_ADVANCED_SKIN:
            // Acted on at OK.
            return TRUE;
        default:
            break;
        }
    }
    return CTemplatePropertySheet::OnCommand(wParam, lParam);
}

void COptionsPropertySheet::OnOK()
{
    // The current page's check and take-over, then the shown pages' take-over; a refusal keeps
    // the sheet open.
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive())
        return;
    // Pages never opened have no window and no controls to read; they keep their loaded values,
    // which Run stores all the same.
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* page = GetPage(i); page->IsWindow() && !page->OnApply())
            return;
    // Set before Run calls SavePageData, so the pages write into the configuration the sheet was
    // opened with.
    m_app.settings.SetCurrentConfigurationName(m_strConfiguration);
    const auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_OPTIONS_ADVANCED_SKIN));
    const bool bAdvanced = check && check->isChecked();
    m_strSkin = bAdvanced ? kAdvancedSkin : kBasicSkin;
    // With the advanced skin current and the box cleared, the names differ: an idle telephone has
    // its other windows closed and then the basic skin set. A busy one brings a message and no
    // switch, but the sheet still ends with IDOK, so the pages are stored.
    if (!sameName(m_strSkin, currentSkin(m_app.settings))) {
        if (m_host.IsTelephoneBusy()) {
            MessageBoxId(this, IDS_SKIN_SWITCH_BUSY, 0, MB_OK | MB_ICONEXCLAMATION);
        } else {
            if (!bAdvanced)
                m_host.CloseThreadWindows();
            m_host.SwitchSkin(m_strSkin, bAdvanced ? TRUE : FALSE);
        }
    }
    EndDialog(IDOK);
}

void COptionsPropertySheet::OnHelp()
{
    // Zero means that no page has set a help context yet, so there is no topic to open.
    if (m_nHelpContext == 0)
        return;
    CHelpWindow::ShowTopic(m_app.resources, m_app.help.GetHelpFilePath(), m_nHelpContext);
}

void COptionsPropertySheet::OnErrorLog()
{
    CErrorLogDlg::Show(this, &m_host, m_app.resources, GetErrorLogPath());
}
