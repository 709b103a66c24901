/*
 * Edits what a mailbox does with a message: forwarding, printing, recording quality and a length
 * limit. LoadFromMailbox and StoreToMailbox connect the members to the record, and Exchange
 * connects them to the controls. Loading runs in a fixed order: fill the lists, let the exchange
 * choose entries by text, then supply fallbacks where nothing was chosen. Saving assigns the
 * members first and then validates them. The forwarding address is a structured value that changes
 * through its own dialog or a reset, and the page shows only its name.
 */
#include "settings/CMOMessageHandling.h"

#include "app/CAppMailboxes.h"
#include "app/WaveFormats.h"
#include "platform/faxutil/PrinterQueues.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/FaxPrinterIds.h"
#include "resources/module/MailboxSheetIds.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CStoreContext.h"
#include "windows/CForwardRecipients.h"
#include "windows/RefuseField.h"

#include <QComboBox>
#include <QString>
#include <limits>

namespace {

// These bounds hold while the limit is switched on; otherwise Validate accepts whatever the
// record's 16-bit field can keep.
constexpr int kMinLength = 10;
constexpr int kMaxLength = 600;

// The printer the system prints on by default, unless that is the program's own fax printer.
std::string defaultPrinter(const CSettingsApp& app)
{
    const std::string printer = app.settings.GetDefaultPrinter();
    const std::string fax = app.resources.Current().LoadString(IDS_FAX_PRINTER_NAME).value_or("");
    // The comparison ignores case. When the default is the fax printer the result is empty, so
    // nothing is preselected and automatic printing needs a deliberate choice.
    return QString::fromStdString(printer).compare(QString::fromStdString(fax),
                                                   Qt::CaseInsensitive) == 0
               ? std::string()
               : printer;
}

bool mailboxExists(const CAppMailboxes& mailboxes, DWORD id)
{
    // There may be no index at all, in which case no mailbox counts as existing and forwarding to
    // one is refused.
    const CMailboxIndex* index = mailboxes.GetMailboxIndex();
    return index && index->FindEntry(id) != nullptr;
}

} // namespace

CMOMessageHandling::CMOMessageHandling(const CSettingsApp& app)
    : CMailboxPropertyPage(IDD_MO_MESSAGE_HANDLING, app)
{
}

const DWORD* CMOMessageHandling::GetHelpIds() const
{
    // Pairs of control id and help id up to the closing zeros. Controls that form one setting
    // share a help id, such as the limit's label, length and unit with 248.
    static const DWORD kHelpIds[] = {IDC_MBX_DEFAULTS,
                                     HIDC_MBX_DEFAULTS,
                                     IDC_MBX_REVERT,
                                     HIDC_MBX_REVERT,
                                     IDC_MSG_FORWARD,
                                     243,
                                     IDC_MSG_FORWARD_LABEL,
                                     244,
                                     IDC_MSG_FORWARD_NAME,
                                     244,
                                     IDC_MSG_FORWARD_CHOOSE,
                                     245,
                                     IDC_MSG_DELETE_AFTER_FORWARD,
                                     246,
                                     IDC_MSG_PRINT,
                                     239,
                                     IDC_MSG_PRINTER_LABEL,
                                     240,
                                     IDC_MSG_PRINTER,
                                     240,
                                     IDC_MSG_DELETE_AFTER_PRINT,
                                     242,
                                     IDC_MSG_PRINTER_PROPERTIES,
                                     241,
                                     IDC_MSG_QUALITY,
                                     198,
                                     IDC_MSG_LIMIT,
                                     247,
                                     IDC_MSG_LIMIT_LABEL,
                                     248,
                                     IDC_MSG_LIMIT_LENGTH,
                                     248,
                                     IDC_MSG_LIMIT_UNIT,
                                     248,
                                     0,
                                     0};
    return kHelpIds;
}

void CMOMessageHandling::LoadFromMailbox()
{
    const MAILBOX_RECORD& record = *m_pMailbox->GetRecordPtr();
    m_bAutoForward = record.bAutoForward;
    m_addrForward = record.addrForward;
    m_bDeleteAfterForward = record.bDeleteAfterForward;
    m_bAutoPrint = record.bAutoPrint;
    m_strPrinter = record.strPrinter;
    m_bDeleteAfterPrint = record.bDeleteAfterPrint;
    m_bLimitLength = record.bLimitMessageLength;
    m_nMaxLength = record.wMaxMessageLength;
    m_strRecordQuality = m_pMailbox->GetRecordQuality();
}

void CMOMessageHandling::StoreToMailbox()
{
    MAILBOX_RECORD record;
    // The record is read in full and only this page's fields are replaced, so the rest survives
    // the save.
    m_pMailbox->GetRecord(record);
    record.bAutoForward = m_bAutoForward;
    record.addrForward = m_addrForward;
    record.bDeleteAfterForward = m_bDeleteAfterForward;
    record.bAutoPrint = m_bAutoPrint;
    // This reserved field and the one below are emptied at every save; nothing read from the
    // mailbox is kept in them.
    record.strReserved1.clear();
    record.strPrinter = m_strPrinter;
    record.strReserved2.clear();
    record.bDeleteAfterPrint = m_bDeleteAfterPrint;
    record.bLimitMessageLength = m_bLimitLength;
    // Exact only because Validate keeps the length between 0 and 65535 in both states of the check
    // box.
    record.wMaxMessageLength = static_cast<WORD>(m_nMaxLength);
    m_pMailbox->SetRecordQuality(m_strRecordQuality);
    m_pMailbox->SetRecord(record);
}

void CMOMessageHandling::SetDefaults()
{
    m_bAutoForward = FALSE;
    // A fresh, empty address. Switching forwarding on afterwards is refused by Validate until a
    // recipient has been chosen.
    m_addrForward = CForwardAddress();
    m_bDeleteAfterForward = FALSE;
    m_bAutoPrint = FALSE;
    m_strPrinter = defaultPrinter(App());
    m_bDeleteAfterPrint = FALSE;
    m_strRecordQuality = App().settings.GetDefaultRecordQuality();
    m_bLimitLength = TRUE;
    // Lies within the 10 to 600 that Validate demands while the limit is on, so the defaults pass
    // their own check.
    m_nMaxLength = 180;
}

void CMOMessageHandling::FillPrinterList()
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_MSG_PRINTER));
    if (!combo)
        return;
    const QString fax = QString::fromStdString(
        App().resources.Current().LoadString(IDS_FAX_PRINTER_NAME).value_or(""));
    combo->clear();
    for (const kx::PrinterQueue& queue : kx::ListPrinterQueues()) {
        const QString name = QString::fromStdString(queue.strName);
        // The fax printer is known by its driver, and by its name where it is a queue itself.
        if (QString::fromStdString(queue.strDriver).compare(fax, Qt::CaseInsensitive) == 0 ||
            name.compare(fax, Qt::CaseInsensitive) == 0)
            continue;
        combo->addItem(name);
    }
    // QComboBox chooses the first item added to an empty list by itself. Clearing that choice lets
    // Exchange tell a stored printer that was found from one that was not, instead of silently
    // showing the first.
    combo->setCurrentIndex(-1);
}

void CMOMessageHandling::Exchange(CDataExchange* pDX)
{
    auto* printers = qobject_cast<QComboBox*>(GetDlgItem(IDC_MSG_PRINTER));
    auto* qualities = qobject_cast<QComboBox*>(GetDlgItem(IDC_MSG_QUALITY));
    // The lists must be filled before the exchange below, which looks for the stored printer and
    // quality among their entries.
    if (!pDX->m_bSaveAndValidate) {
        FillPrinterList();
        // Display only: no later step reads this text back into m_addrForward.
        SetDlgItemText(IDC_MSG_FORWARD_NAME, m_addrForward.m_strName);
        FillWaveFormatCombo(qualities);
        // Cleared for the same reason as the printer list: an index below 0 after the exchange
        // then means that the stored quality was not found.
        if (qualities)
            qualities->setCurrentIndex(-1);
    }
    int forward = m_bAutoForward ? 1 : 0, deleteForwarded = m_bDeleteAfterForward ? 1 : 0;
    int print = m_bAutoPrint ? 1 : 0, deletePrinted = m_bDeleteAfterPrint ? 1 : 0;
    int limit = m_bLimitLength ? 1 : 0;
    DDX_Check(pDX, IDC_MSG_FORWARD, forward);
    DDX_Check(pDX, IDC_MSG_DELETE_AFTER_FORWARD, deleteForwarded);
    DDX_Check(pDX, IDC_MSG_PRINT, print);
    // The two combo boxes exchange straight into their members, while the check boxes and the
    // length go through locals. A failed exchange therefore leaves the flags and the length as
    // they were.
    DDX_CBString(pDX, IDC_MSG_PRINTER, m_strPrinter);
    DDX_Check(pDX, IDC_MSG_DELETE_AFTER_PRINT, deletePrinted);
    DDX_CBString(pDX, IDC_MSG_QUALITY, m_strRecordQuality);
    DDX_Check(pDX, IDC_MSG_LIMIT, limit);
    int length = m_nMaxLength;
    DDX_Text(pDX, IDC_MSG_LIMIT_LENGTH, length);
    if (pDX->Failed())
        return;
    if (!pDX->m_bSaveAndValidate) {
        // The default printer steps in only when no name is stored at all. A stored printer that
        // is missing from the list keeps its name in the member and is not replaced by another.
        if (printers && printers->currentIndex() < 0 && m_strPrinter.empty()) {
            m_strPrinter = defaultPrinter(App());
            // A second exchange is needed because the first one ran with an empty name.
            DDX_CBString(pDX, IDC_MSG_PRINTER, m_strPrinter);
        }
        if (qualities && qualities->currentIndex() < 0) {
            // Fallbacks in order: the quality named by the settings, the default wave format, and
            // finally the first row. The next saving exchange puts the shown text into
            // m_strRecordQuality.
            int index = qualities->findText(
                QString::fromStdString(App().settings.GetKexoraRecordQuality()));
            // The init-statement only declares the buffer; the default format is asked for only if
            // the first search failed.
            if (std::string name; index < 0 && GetDefaultWaveFormatName(name))
                index = qualities->findText(QString::fromStdString(name));
            // Turns a last -1 into 0, so a filled list does not stay without a choice.
            qualities->setCurrentIndex(std::max(index, 0));
        }
        // Must follow the exchange, because it reads the check boxes set there.
        UpdateControls();
        return;
    }
    // The members are assigned before the check, since Validate reads them; after a refusal they
    // keep the refused values.
    m_bAutoForward = forward ? TRUE : FALSE;
    m_bDeleteAfterForward = deleteForwarded ? TRUE : FALSE;
    m_bAutoPrint = print ? TRUE : FALSE;
    m_bDeleteAfterPrint = deletePrinted ? TRUE : FALSE;
    m_bLimitLength = limit ? TRUE : FALSE;
    m_nMaxLength = length;
    Validate(pDX);
}

void CMOMessageHandling::Validate(CDataExchange* pDX)
{
    // Checked only while printing is on, so a mailbox without a printer can be saved otherwise.
    if (m_bAutoPrint && m_strPrinter.empty())
        return RefuseField(*this, pDX, IDS_MSG_NO_PRINTER, IDC_MSG_PRINTER_PROPERTIES);
    if (m_bAutoForward) {
        const bool toMailbox = m_addrForward.m_dwType == CMsgAddress::kTypeMailbox;
        // An address must not be empty, whatever its type. A mailbox address must also lead to an
        // entry in the index, because the mailbox may have been deleted since it was chosen;
        // addresses of other types get no such lookup.
        if (m_addrForward.m_strAddress.empty() ||
            (toMailbox &&
             !mailboxExists(App().mailboxes, static_cast<DWORD>(m_addrForward.GetMailboxId(
                                                 App().mailboxes.GetStoreContext())))))
            return RefuseField(*this, pDX, IDS_MSG_NO_FORWARD_ADDRESS, IDC_MSG_FORWARD_CHOOSE);
        // Asked last, when the address is known to be usable, to keep messages from being
        // forwarded round in a circle.
        if (m_pMailbox->IsForwardLoop(&m_addrForward))
            return RefuseField(*this, pDX, IDS_MSG_FORWARD_LOOP, IDC_MSG_FORWARD_CHOOSE);
    }
    // The file keeps the limit in 16 bits: a larger one would wrap, also while it does not count.
    const bool inRange =
        m_bLimitLength ? m_nMaxLength >= kMinLength && m_nMaxLength <= kMaxLength
                       : m_nMaxLength >= 0 && m_nMaxLength <= std::numeric_limits<WORD>::max();
    // With the limit on, 9 and 601 are refused while 10 and 600 pass. With it off, 0 and 65535
    // pass, but 65536 is refused because it would be stored as 0.
    if (!inRange)
        RefuseField(*this, pDX, IDS_MSG_LENGTH_RANGE, IDC_MSG_LIMIT_LENGTH);
}

void CMOMessageHandling::UpdateControls()
{
    // Each group follows its check box on screen, not the member, which is not updated by a click.
    const BOOL print = IsDlgButtonChecked(IDC_MSG_PRINT) ? TRUE : FALSE;
    for (int id : {IDC_MSG_PRINTER_LABEL, IDC_MSG_PRINTER, IDC_MSG_DELETE_AFTER_PRINT,
                   IDC_MSG_PRINTER_PROPERTIES})
        EnableDlgItem(id, print);
    const BOOL forward = IsDlgButtonChecked(IDC_MSG_FORWARD) ? TRUE : FALSE;
    for (int id : {IDC_MSG_FORWARD_NAME, IDC_MSG_FORWARD_LABEL, IDC_MSG_DELETE_AFTER_FORWARD,
                   IDC_MSG_FORWARD_CHOOSE})
        EnableDlgItem(id, forward);
    const BOOL limit = IsDlgButtonChecked(IDC_MSG_LIMIT) ? TRUE : FALSE;
    for (int id : {IDC_MSG_LIMIT_LABEL, IDC_MSG_LIMIT_LENGTH, IDC_MSG_LIMIT_UNIT})
        EnableDlgItem(id, limit);
}

void CMOMessageHandling::OnForwardAddress()
{
    CForwardRecipients dlg(CWindowsApp{App().mailboxes, App().line, App().caps, App().images,
                                       App().settings, App().resources},
                           GetSheet());
    // The dialog works on its own copy, so cancelling leaves the page's address alone.
    dlg.m_address.Copy(m_addrForward);
    if (dlg.DoModal() != IDOK)
        return;
    m_addrForward.Copy(dlg.m_address);
    SetDlgItemText(IDC_MSG_FORWARD_NAME, m_addrForward.m_strName);
    // Marks the page changed after every OK, without comparing the old address with the new one.
    OnFieldChanged();
}

// Uses the name shown in the list, which may be newer than m_strPrinter, cut to 256 characters.
void CMOMessageHandling::OnPrinterProperties()
{
    // A printer the spooler does not know has no settings to show.
    (void)kx::ShowPrinterQueueSettings(GetDlgItemText(IDC_MSG_PRINTER).substr(0, 256));
}

BOOL CMOMessageHandling::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word names the control and the high word its notification. The two buttons react to
    // clicks alone, whereas every notification from the printer list ends here; its choice is
    // still read by the next saving exchange.
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == BN_CLICKED && id == IDC_MSG_FORWARD_CHOOSE) {
        OnForwardAddress();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_MSG_PRINTER_PROPERTIES) {
        OnPrinterProperties();
        return TRUE;
    }
    // Choosing another printer alone is no change of the page.
    if (id == IDC_MSG_PRINTER)
        return TRUE;
    return CMailboxPropertyPage::OnCommand(wParam, lParam);
}
