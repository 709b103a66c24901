/*
 * Moves a mailbox's fax settings between its record, the page's members and the controls.
 * LoadFromMailbox and StoreToMailbox face the record; Exchange faces the controls, in the
 * direction given by m_bSaveAndValidate, and ends a save with Validate. Validate works on members
 * that are already assigned, so after a refusal they hold the refused values. The narrowing casts
 * in StoreToMailbox rely on the ranges checked there. Browse changes the edit control alone, and
 * the member follows at the next saving exchange.
 */
#include "settings/CMOFax.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/FaxPrinterIds.h"
#include "resources/module/MailboxSheetIds.h"
#include "resources/module/WindowsIds.h"
#include "settings/CSoundFileGroup.h"
#include "store/CMailboxDoc.h"
#include "store/ComponentFiles.h"
#include "uisupport/FileUtils.h"
#include "uisupport/MessageBox.h"
#include "windows/FileDialogs.h"
#include "windows/RefuseField.h"

#include <QWidget>
#include <limits>

namespace {

constexpr const char* kDefaultCoverPage = "Default Cover Page.kxp";
constexpr int kCoverPageDialogHelp = 10000;

std::string coverPageFolder(const CSettings& settings)
{
    return settings.GetDefaultCoverPageDir().substr(0, 260);
}

// Both ends belong to the range.
bool inRange(int value, int minimum, int maximum)
{
    return value >= minimum && value <= maximum;
}

} // namespace

CMOFax::CMOFax(const CSettingsApp& app) : CMailboxPropertyPage(IDD_MO_FAX, app) {}

const DWORD* CMOFax::GetHelpIds() const
{
    // Pairs of control id and help id, closed by a pair of zeros. A label and its field share one
    // help id. The table is static because the caller receives a pointer to it.
    static const DWORD kHelpIds[] = {IDC_MBX_DEFAULTS,
                                     HIDC_MBX_DEFAULTS,
                                     IDC_MBX_REVERT,
                                     HIDC_MBX_REVERT,
                                     IDC_FAX_RETRY,
                                     249,
                                     IDC_FAX_RETRIES_LABEL,
                                     250,
                                     IDC_FAX_RETRIES,
                                     250,
                                     IDC_FAX_INTERVAL_LABEL,
                                     251,
                                     IDC_FAX_INTERVAL,
                                     251,
                                     IDC_FAX_STORE_SENT,
                                     252,
                                     IDC_FAX_COVER_PAGE,
                                     237,
                                     IDC_FAX_COVER_BROWSE,
                                     343,
                                     IDC_FAX_COVER_EDIT,
                                     345,
                                     0,
                                     0};
    return kHelpIds;
}

void CMOFax::LoadFromMailbox()
{
    const MAILBOX_RECORD& record = *m_pMailbox->GetRecordPtr();
    m_bRetry = record.bFaxRetry;
    // The record counts attempts, the page counts retries: a stored 4 shows as 3. A stored 0 shows
    // as -1, which Validate accepts while retrying is off, so such a mailbox can still be saved.
    m_nRetries = static_cast<int>(record.wFaxRetries) - 1;
    m_nRetryInterval = record.wFaxRetryInterval;
    m_bStoreSentMail = record.bStoreSentMail;
    m_strCoverPage = m_pMailbox->GetDefaultCoverPage();
}

void CMOFax::StoreToMailbox()
{
    MAILBOX_RECORD record;
    // The whole record is read first and written back, so fields that this page does not edit keep
    // their values.
    m_pMailbox->GetRecord(record);
    record.bFaxRetry = m_bRetry;
    // The reverse of the load: 3 is stored as 4, and -1 as 0. The cast is exact only for values
    // that Validate has let through.
    record.wFaxRetries = static_cast<WORD>(m_nRetries + 1);
    record.wFaxRetryInterval = static_cast<WORD>(m_nRetryInterval);
    record.bStoreSentMail = m_bStoreSentMail;
    m_pMailbox->SetRecord(record);
    m_pMailbox->SetDefaultCoverPage(m_strCoverPage);
}

void CMOFax::SetDefaults()
{
    m_strCoverPage = DefaultCoverPagePath(App().settings, kDefaultCoverPage);
    m_bRetry = TRUE;
    // Ends up in the record as 4 attempts.
    m_nRetries = 3;
    m_nRetryInterval = 5;
    m_bStoreSentMail = TRUE;
}

BOOL CMOFax::OnInitDialog()
{
    const BOOL result = CMailboxPropertyPage::OnInitDialog();
    CSoundFileGroup::SelectEditText(GetDlgItem(IDC_FAX_COVER_PAGE));
    const std::vector<BYTE> annotation =
        App()
            .settings.GetRegistryLocalBinary("\\FaxAnnotation", "Annotation")
            .value_or(std::vector<BYTE>());
    // Any nonzero byte among the first four turns the switch on, whatever the byte order: 01 00 00
    // 00 and 00 00 00 01 both do. A missing value, or one shorter than four bytes, counts as off.
    const bool bAnnotation =
        annotation.size() >= 4 && (annotation[0] | annotation[1] | annotation[2] | annotation[3]);
    QWidget* browse = GetDlgItem(IDC_FAX_COVER_BROWSE);
    QWidget* edit = GetDlgItem(IDC_FAX_COVER_EDIT);
    if (bAnnotation && browse && edit) {
        // Browse's place has to be remembered before it moves, or both buttons would end up in the
        // same spot.
        const QRect browseRect = browse->geometry();
        browse->setGeometry(edit->geometry());
        edit->setGeometry(browseRect);
        edit->show();
        edit->setEnabled(true);
    }
    return result;
}

void CMOFax::Exchange(CDataExchange* pDX)
{
    // Locals carry the values through the exchange, so text that is not a number leaves these four
    // members untouched. The cover page is different: it is exchanged straight into its member.
    int retry = m_bRetry ? 1 : 0, storeSent = m_bStoreSentMail ? 1 : 0;
    int retries = m_nRetries, interval = m_nRetryInterval;
    DDX_Check(pDX, IDC_FAX_RETRY, retry);
    DDX_Text(pDX, IDC_FAX_RETRIES, retries);
    DDX_Text(pDX, IDC_FAX_INTERVAL, interval);
    DDX_Check(pDX, IDC_FAX_STORE_SENT, storeSent);
    DDX_Text(pDX, IDC_FAX_COVER_PAGE, m_strCoverPage);
    if (pDX->Failed())
        return;
    // When loading, UpdateControls has to come after the exchange, since it reads the retry check
    // box that DDX_Check has just set.
    if (!pDX->m_bSaveAndValidate) {
        CSoundFileGroup::SelectEditText(GetDlgItem(IDC_FAX_COVER_PAGE));
        UpdateControls();
        return;
    }
    m_bRetry = retry ? TRUE : FALSE;
    m_nRetries = retries;
    m_nRetryInterval = interval;
    m_bStoreSentMail = storeSent ? TRUE : FALSE;
    // Comes last because it tests the members assigned just above.
    Validate(pDX);
}

void CMOFax::Validate(CDataExchange* pDX)
{
    // Checked first and regardless of the retry setting. Each refusal returns, so the user gets
    // one message at a time.
    if (!FileExists(m_strCoverPage))
        return RefuseField(*this, pDX, IDS_FAX_COVER_MISSING, IDC_FAX_COVER_PAGE);
    // The file keeps both in 16 bits (the retries plus one): larger numbers would wrap, also
    // while they do not count.
    constexpr int kWordMax = std::numeric_limits<WORD>::max();
    // While retrying, 0 and 101 are refused. While not, 65534 is still accepted because it is
    // stored as 65535, but 65535 would become 65536 and wrap to 0.
    if (!(m_bRetry ? inRange(m_nRetries, 1, 100) : inRange(m_nRetries, -1, kWordMax - 1)))
        return RefuseField(*this, pDX, IDS_FAX_RETRIES_RANGE, IDC_FAX_RETRIES);
    // The interval is stored without adding one, so its upper end is the full 65535.
    if (!(m_bRetry ? inRange(m_nRetryInterval, 1, 1440) : inRange(m_nRetryInterval, 0, kWordMax)))
        RefuseField(*this, pDX, IDS_FAX_INTERVAL_RANGE, IDC_FAX_INTERVAL);
}

void CMOFax::UpdateControls()
{
    // Asks the check box and not m_bRetry, which changes only at a load, a save or a reset to
    // defaults and would lag behind a click.
    const BOOL retry = IsDlgButtonChecked(IDC_FAX_RETRY) ? TRUE : FALSE;
    for (int id :
         {IDC_FAX_RETRIES_LABEL, IDC_FAX_RETRIES, IDC_FAX_INTERVAL_LABEL, IDC_FAX_INTERVAL})
        EnableDlgItem(id, retry);
}

void CMOFax::OnBrowseCoverPage()
{
    std::string path = m_strCoverPage;
    QWidget* parent = GetSheet() ? GetSheet()->GetWidget() : nullptr;
    // Cancelling, or coming back with an empty path, leaves the edit as it was.
    if (!BrowseCoverPage(App().settings, App().resources, parent, coverPageFolder(App().settings),
                         IDS_COVER_PAGE_DESCRIPTION, IDS_COVER_PAGE_TITLE, kCoverPageDialogHelp,
                         path) ||
        path.empty())
        return;
    // Choosing the file the member already holds does not count as a change.
    if (path != m_strCoverPage)
        OnFieldChanged();
    SetDlgItemText(IDC_FAX_COVER_PAGE, path);
    CSoundFileGroup::SelectEditText(GetDlgItem(IDC_FAX_COVER_PAGE));
}

void CMOFax::OnEditCoverPage()
{
    // Takes the path on screen, so a cover page that has been typed or browsed to can be opened
    // before it is saved.
    const std::string path = GetDlgItemText(IDC_FAX_COVER_PAGE).substr(0, 260);
    // Stays 0 on success. The tests run from existence to known type to opening, and each is tried
    // only if the one before passed, so the message names the first obstacle.
    UINT message = 0;
    if (!FileExists(path))
        message = IDS_PRINT_FAILED;
    else if (!componentfiles::DesktopKnowsType(path))
        message = IDS_PRINT_NO_ASSOCIATION;
    else if (!componentfiles::OpenWithDesktop(path))
        message = IDS_PRINT_FAILED;
    if (message == 0)
        return;
    // The message carries the path; if the text cannot be loaded, no box appears.
    if (auto text = App().resources.Current().FormatString(message, {path}))
        MessageBoxText(this, text.value(), 0, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CMOFax::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_FAX_COVER_BROWSE:
            OnBrowseCoverPage();
            return TRUE;
        case IDC_FAX_COVER_EDIT:
            OnEditCoverPage();
            return TRUE;
        default:
            break;
        }
    }
    // Notifications other than clicks on the two cover-page buttons go on to the base page.
    return CMailboxPropertyPage::OnCommand(wParam, lParam);
}
