/*
 * Lists the print queues from an installed source or, without one, from Qt's printer list, and
 * opens a queue's page on the local CUPS web server. Listing and settings lookup share that
 * source, so a queue that only the source knows also passes the name check.
 */
#include "platform/faxutil/PrinterQueues.h"

#include <QDesktopServices>
#include <QPrinterInfo>
#include <QUrl>
#include <algorithm>

namespace kx {
namespace {

std::function<std::vector<PrinterQueue>()>& installedSource()
{
    static std::function<std::vector<PrinterQueue>()> source;
    return source;
}

} // namespace

std::vector<PrinterQueue> ListPrinterQueues()
{
    if (installedSource())
        return installedSource()();
    std::vector<PrinterQueue> queues;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        queues.push_back({info.printerName().toStdString(), info.makeAndModel().toStdString()});
    return queues;
}

void InstallPrinterQueueSource(std::function<std::vector<PrinterQueue>()> source)
{
    installedSource() = std::move(source);
}

BOOL ShowPrinterQueueSettings(const std::string& name)
{
    const std::vector<PrinterQueue> queues = ListPrinterQueues();
    if (name.empty() || std::none_of(queues.begin(), queues.end(),
                                     [&](const PrinterQueue& q) { return q.strName == name; }))
        return FALSE;
    // The name is one path segment of the spooler's own web interface.
    const QString path = QStringLiteral("/printers/") +
                         QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(name)));
    QUrl url(QStringLiteral("http://localhost:631"));
    // The name is percent-encoded already: strict mode keeps "Front%20Desk" as it is, where Qt's
    // default mode would encode the % again and give "Front%2520Desk".
    url.setPath(path, QUrl::StrictMode);
    return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}

} // namespace kx
