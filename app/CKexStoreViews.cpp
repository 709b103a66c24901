/*
 * Answers the store's requests to show something with a log line and a "not shown" result, and
 * carries out the printing requests. Rich text is read into a QTextDocument and printed through
 * QPrinter in this file, while fax pages go straight to the fax library. No state is kept between
 * calls.
 */
#include "app/CKexStoreViews.h"

#include "platform/faxutil/FaxPrint.h"
#include "platform/rtf/CRtfReader.h"
#include "platform/win/Wait.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "uisupport/ErrorLog.h"

#include <QPrinter>
#include <QTextDocument>

namespace {

void LogNotShown(const std::string& what)
{
    AppendErrorLog("not shown, no window for it yet: " + what);
}

} // namespace

BOOL CKexStoreViews::OpenMailboxWindow(CMailboxDoc& mailbox)
{
    LogNotShown("the mailbox window of mailbox " + std::to_string(mailbox.GetMailboxId()));
    return FALSE;
}

void CKexStoreViews::ShowMailboxProperties(QObject*, CMailboxDoc& mailbox)
{
    LogNotShown("the properties of mailbox " + std::to_string(mailbox.GetMailboxId()));
}

CMessageViewer* CKexStoreViews::CreateViewer(CMessage& message, QObject*)
{
    LogNotShown("the viewer of message " + std::to_string(message.GetHeader()->dwMessageId));
    // Null tells the caller that no viewer exists for this message.
    return nullptr;
}

BOOL CKexStoreViews::ShowComponent(CMsgComponent& component, ComponentView)
{
    LogNotShown("the part " + component.GetDescription());
    return FALSE;
}

void CKexStoreViews::RunIdleOnce()
{
    (void)kx::WaitForQueuedWork();
}

BOOL CKexStoreViews::PrintFaxPages(const std::string& printer, const std::string& tiffPath)
{
    return kx::PrintFaxPages(printer, tiffPath, -1, -1);
}

BOOL CKexStoreViews::PrintRichText(const std::string& printerName, const std::string& rtfPath)
{
    QTextDocument document;
    // The file is read before a printer is set up, so an unreadable file ends here with no print
    // job started.
    if (!kx::CRtfReader::ReadFile(QString::fromStdString(rtfPath), document))
        return FALSE;
    QPrinter printer;
    // With an empty name the QPrinter keeps the system's default printer.
    if (!printerName.empty())
        printer.setPrinterName(QString::fromStdString(printerName));
    if (!printer.isValid())
        return FALSE;
    document.print(&printer);
    // QTextDocument::print() returns nothing, so the printer's state is what tells a failed job
    // here.
    return printer.printerState() != QPrinter::Error;
}
