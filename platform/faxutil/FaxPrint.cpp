/*
 * Prints a range of fax pages on a printer found by name, with the fax document's title as the job
 * name. An unknown printer gives FALSE before a device is set up; otherwise the result is that of
 * CFaxPagePrinter.
 */
#include "platform/faxutil/FaxPrint.h"

#include "platform/base/FilePath.h"
#include "platform/faxutil/CFaxPagePrinter.h"
#include "platform/faxutil/FaxUtil.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

namespace kx {

BOOL PrintFaxPages(const std::string& printer, const std::string& tiffPath, int firstPage,
                   int lastPage)
{
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printer));
    if (info.isNull())
        return FALSE;
    QPrinter device(info, QPrinter::HighResolution);
    device.setDocName(QString::fromStdString(GetFaxDocumentTitle(tiffPath)));
    return CFaxPagePrinter::Print(device, ToQtPath(tiffPath), firstPage, lastPage) ? TRUE : FALSE;
}

} // namespace kx
