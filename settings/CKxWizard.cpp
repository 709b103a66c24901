/*
 * Holds the state that the setup pages share, builds the sheet that shows them, and derives the
 * last values once the user has finished. DoModal creates the pages in their plain Next and Back
 * order, and they work on this object by reference while the sheet runs. The rest serves the
 * pages: making mailbox records with unused ids and default names, comparing names, checking
 * access and ending the greeting playback. Fields that shape the sheet, such as
 * m_bCallerIDAvailable, must be set before DoModal.
 */
#include "settings/CKxWizard.h"

#include "app/CAppMailboxes.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVWave.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/FaxPrinterIds.h"
#include "resources/module/SetupIds.h"
#include "resources/module/StoreIds.h"
#include "settings/CKxWizAddressPage.h"
#include "settings/CKxWizAnsweringPage.h"
#include "settings/CKxWizCallerIdPage.h"
#include "settings/CKxWizDialingPage.h"
#include "settings/CKxWizFinishedPage.h"
#include "settings/CKxWizGreetingPage.h"
#include "settings/CKxWizIntroPage.h"
#include "settings/CKxWizMBNamePage.h"
#include "settings/CKxWizModemTestPage.h"
#include "settings/CKxWizOwnerPage.h"
#include "settings/CKxWizPanelPage.h"
#include "settings/CKxWizPrinterPage.h"
#include "settings/CKxWizSysNamePage.h"
#include "settings/CKxWizTelDevicePage.h"
#include "settings/CKxWizTutorialPage.h"
#include "settings/CKxWizVideoPage.h"
#include "settings/CKxWizVideoUserPage.h"
#include "settings/CKxWizVoiceMailPage.h"
#include "settings/CSetupWizardHost.h"
#include "store/CMailboxDoc.h"
#include "uisupport/MessageBox.h"

#include <QString>
#include <algorithm>
#include <set>

namespace {

std::string LoadText(const CResourceModuleStack& resources, UINT id)
{
    return resources.Current().LoadString(id).value_or("");
}

// Gives 1 for 7, 2 for 42 and 3 for 100; larger ids stay at 3.
WORD DecimalDigits(long id)
{
    if (id >= 100)
        return 3;
    return id >= 10 ? 2 : 1;
}

} // namespace

// The text is loaded through the parameter, because m_strTelDevice is declared, and so
// initialised, before m_app.
CKxWizard::CKxWizard(CWnd* pParent, const CSettingsApp& app, CSetupWizardHost* pHost)
    : m_strTelDevice(LoadText(app.resources, IDS_WIZ_NO_LINE)), m_pParent(pParent), m_app(app),
      m_pHost(pHost)
{
}

CKxWizard::~CKxWizard()
{
    StopGreeting();
}

int CKxWizard::DoModal()
{
    // Read afresh at the start of a run, so a value the caller put into this field does not
    // survive.
    m_bMakeFaxPrinterDefault = CKxWizPrinterPage::IsFaxPrinterDefault(m_app);

    // The vector owns the pages and the sheet gets plain pointers. The inner block below destroys
    // the sheet first, while the pages still exist.
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    pages.push_back(std::make_unique<CKxWizIntroPage>(*this));
    pages.push_back(std::make_unique<CKxWizPanelPage>(*this));
    pages.push_back(std::make_unique<CKxWizSysNamePage>(*this));
    pages.push_back(std::make_unique<CKxWizTelDevicePage>(*this));
    pages.push_back(std::make_unique<CKxWizDialingPage>(*this));
    pages.push_back(std::make_unique<CKxWizModemTestPage>(*this));
    // When this page is left out, no rule may redirect to its template; BasicPanelRule tests the
    // same flag for that reason.
    if (m_bCallerIDAvailable)
        pages.push_back(std::make_unique<CKxWizCallerIdPage>(*this));
    pages.push_back(std::make_unique<CKxWizAnsweringPage>(*this));
    pages.push_back(std::make_unique<CKxWizVoiceMailPage>(*this));
    pages.push_back(std::make_unique<CKxWizGreetingPage>(*this));
    pages.push_back(std::make_unique<CKxWizMBNamePage>(*this));
    pages.push_back(std::make_unique<CKxWizOwnerPage>(*this));
    pages.push_back(std::make_unique<CKxWizAddressPage>(*this));
    pages.push_back(std::make_unique<CKxWizPrinterPage>(*this));
    pages.push_back(std::make_unique<CKxWizVideoPage>(*this));
    pages.push_back(std::make_unique<CKxWizVideoUserPage>(*this));
    pages.push_back(std::make_unique<CKxWizTutorialPage>(*this));
    pages.push_back(std::make_unique<CKxWizFinishedPage>(*this));

    int result = -1;
    {
        CPropertySheet sheet(LoadText(m_app.resources, IDS_WIZ_CAPTION), m_pParent, 0);
        sheet.SetWizardMode();
        for (const auto& page : pages)
            sheet.AddPage(page.get());
        // The first page runs its step rule before any Next press could set the direction.
        m_bForward = TRUE;
        result = static_cast<int>(sheet.DoModal());
    }
    // A greeting still playing ends with the wizard.
    StopGreeting();
    if (!m_bFinished)
        return -1;

    m_bSingleMailbox = m_uiNumMBoxes <= 1;
    // The number length fits the largest id among the mailboxes in use, not just the last one.
    long largest = -1;
    // Both bounds matter: records past the count are ignored, and the count may exceed the list.
    // Ids 0, 3 and 12 with a count of 3 give 12 and a length of 2; with a count of 2 they give 3
    // and a length of 1.
    for (int i = 0; i < static_cast<int>(m_uiNumMBoxes) && i < GetMBCount(); ++i)
        largest = std::max(largest, m_MBList[static_cast<std::size_t>(i)]->m_lMailboxId);
    m_wMailboxNumberLength = largest < 0 ? 1 : DecimalDigits(largest);
    // FALSE leaves the system's default printer as it is; it does not choose another.
    if (m_bMakeFaxPrinterDefault)
        m_app.settings.SetDefaultPrinter(LoadText(m_app.resources, IDS_FAX_PRINTER_NAME));
    return result;
}

// The id is chosen before the record joins the list, as NextMBId would otherwise count the new
// record's own id as taken. The defaults come afterwards because DefaultMBInfo finds the record by
// index and builds its texts from the id. The returned pointer stays good when the vector grows,
// since the records live on the heap.
CKxWizMBInfo* CKxWizard::AddMBInfo()
{
    auto info = std::make_unique<CKxWizMBInfo>();
    info->m_lMailboxId = NextMBId();
    m_MBList.push_back(std::move(info));
    DefaultMBInfo(GetMBCount() - 1);
    return m_MBList.back().get();
}

CKxWizMBInfo* CKxWizard::GetMBInfo(int index) const
{
    if (index < 0 || index >= GetMBCount())
        return nullptr;
    return m_MBList[static_cast<std::size_t>(index)].get();
}

// Also withdraws granted access, so CheckMBAccess starts over for this record. An index outside
// the list does nothing.
void CKxWizard::DefaultMBInfo(int index)
{
    CKxWizMBInfo* info = GetMBInfo(index);
    if (!info)
        return;
    info->m_bAccessGranted = FALSE;
    // The first record gets the system mailbox's name whatever its id; the others are named after
    // their id, not their position.
    if (index == 0) {
        info->m_strMailboxName = LoadText(m_app.resources, IDS_SYSTEM_MAILBOX_NAME);
    } else {
        auto name = m_app.resources.Current().FormatString(IDS_DEFAULT_MAILBOX_NAME,
                                                           {FormatArg(info->m_lMailboxId)});
        info->m_strMailboxName = name.ok() ? name.value() : std::string();
    }
    std::string directory = m_app.settings.GetDefaultDirectory();
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    // The id is padded to eight digits, so mailbox 12 gets "00000012.mbx/Default Mailbox
    // Greeting.wav" under the default directory.
    info->m_strGreeting = QStringLiteral("%1%2.mbx/Default Mailbox Greeting.wav")
                              .arg(QString::fromStdString(directory))
                              .arg(info->m_lMailboxId, 8, 10, QLatin1Char('0'))
                              .toStdString();
}

// Gaps are filled first: with 0, 1 and 3 taken the result is 2, and the call after that record is
// added gives 4.
long CKxWizard::NextMBId() const
{
    std::set<long> taken(m_existingIds.begin(), m_existingIds.end());
    for (const auto& info : m_MBList)
        taken.insert(info->m_lMailboxId);
    long id = 0;
    while (taken.count(id))
        ++id;
    return id;
}

BOOL CKxWizard::IsMBNameUnique(const CKxWizMBInfo* info) const
{
    if (!info)
        return TRUE;
    const QString name = QString::fromStdString(info->m_strMailboxName);
    // Records are told apart by address, so a record never clashes with itself.
    for (const auto& other : m_MBList)
        if (other.get() != info &&
            name.compare(QString::fromStdString(other->m_strMailboxName), Qt::CaseInsensitive) == 0)
            return FALSE;
    return TRUE;
}

// A grant is remembered in the record, a refusal is not, so a later visit asks again. A null
// record is refused.
BOOL CKxWizard::CheckMBAccess(CWnd* /*pPage*/, CKxWizMBInfo* info)
{
    if (!info)
        return FALSE;
    if (info->m_bAccessGranted)
        return TRUE;
    const auto id = static_cast<DWORD>(info->m_lMailboxId);
    // The mailbox the host is showing needs no password question.
    bool bGranted = m_pHost && m_pHost->GetShownMailboxId() == info->m_lMailboxId;
    if (!bGranted) {
        // The password is checked while the document is open, and the close matches a successful
        // open only.
        CMailboxDoc* doc = m_app.mailboxes.OpenMailbox(id, FALSE);
        // A mailbox still to be made has no password yet.
        bGranted = !doc || doc->CheckPassword();
        if (doc)
            m_app.mailboxes.CloseMailbox(id);
    }
    if (bGranted)
        info->m_bAccessGranted = TRUE;
    return bGranted ? TRUE : FALSE;
}

BOOL CKxWizard::ConfirmWizardCancel(CWnd* pPage)
{
    // The answer is turned round: Yes to cancelling gives FALSE, which lets the wizard close.
    return MessageBoxId(pPage, IDS_WIZ_CANCEL_QUERY, IDS_WIZ_CANCEL_CAPTION, MB_YESNO) == IDYES
               ? FALSE
               : TRUE;
}

// Runs at the end of DoModal and again in the destructor; with no greeting held it does nothing.
void CKxWizard::StopGreeting()
{
    if (!m_pGreetingWave)
        return;
    m_pGreetingWave->Stop();
    m_pGreetingWave.reset();
}
