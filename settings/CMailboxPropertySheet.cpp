/*
 * Runs a modal property sheet over one mailbox document. ShowProperties builds the sheet, loads
 * the pages from the document, waits for the user and, on OK, has the pages store back before the
 * document is saved. A map keyed by document address lets a second request find the sheet still
 * open, since DoModal keeps handling events meanwhile.
 */
#include "settings/CMailboxPropertySheet.h"

#include "app/CAppLineCaps.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/MailboxSheetIds.h"
#include "settings/CMOFax.h"
#include "settings/CMOGreeting.h"
#include "settings/CMOMessageHandling.h"
#include "settings/CMOPager.h"
#include "settings/CMOSender.h"
#include "store/CMailboxDoc.h"

#include <QWidget>
#include <map>

namespace {

// The sheet open for each mailbox document.
std::map<const CMailboxDoc*, CMailboxPropertySheet*>& openSheets()
{
    static std::map<const CMailboxDoc*, CMailboxPropertySheet*> sheets;
    return sheets;
}

} // namespace

CMailboxPropertySheet::CMailboxPropertySheet(CWnd* pParent, CMailboxDoc* pMailbox,
                                             const CSettingsApp& app)
    : CContextHelpPropertySheet(IDS_MAILBOX_SHEET_CAPTION, pParent, 0), m_pMailbox(pMailbox)
{
    m_pageList.push_back(std::make_unique<CMOSender>(app));
    m_pageList.push_back(std::make_unique<CMOMessageHandling>(app));
    m_pageList.push_back(std::make_unique<CMOFax>(app));
    if (app.caps.IsPagerSupported())
        m_pageList.push_back(std::make_unique<CMOPager>(app));
    m_pageList.push_back(std::make_unique<CMOGreeting>(app));
    for (const auto& page : m_pageList) {
        // The pages need their mailbox before LoadPages runs; the sheet gets plain pointers while
        // m_pageList keeps ownership.
        page->m_pMailbox = m_pMailbox;
        AddPage(page.get());
    }
}

// Defined here because destroying m_pageList needs the complete page type, which the header only
// declares.
CMailboxPropertySheet::~CMailboxPropertySheet() = default;

BOOL CMailboxPropertySheet::ShowProperties(CWnd* pParent, CMailboxDoc& mailbox,
                                           const CSettingsApp& app)
{
    if (auto open = openSheets().find(&mailbox); open != openSheets().end()) {
        if (QWidget* window = open->second->GetWidget()) {
            window->raise();
            window->activateWindow();
        }
        return TRUE;
    }
    CMailboxPropertySheet sheet(pParent, &mailbox, app);
    // The map points at a local object, so the entry must go before this function returns, after
    // OK and Cancel alike.
    openSheets()[&mailbox] = &sheet;
    sheet.LoadPages();
    const INT_PTR result = sheet.DoModal();
    openSheets().erase(&mailbox);
    if (result != IDOK)
        return FALSE;
    sheet.SavePages();
    return TRUE;
}

void CMailboxPropertySheet::LoadPages()
{
    for (const auto& page : m_pageList)
        page->LoadFromMailbox();
}

void CMailboxPropertySheet::SavePages()
{
    // Pages never shown store too, so LoadPages must have run first, or they would write values
    // that never came from the mailbox.
    for (const auto& page : m_pageList)
        page->StoreToMailbox();
    m_pMailbox->SetModifiedFlag(TRUE);
    // A failed write is reported by the store itself.
    (void)m_pMailbox->SaveModified();
}

int CMailboxPropertySheet::OnCreate()
{
    const int result = CContextHelpPropertySheet::OnCreate();
    // Hidden because values are stored after OK closes the sheet, not while it is open.
    if (QWidget* apply = GetDlgItem(ID_APPLY_NOW))
        apply->hide();
    return result;
}
