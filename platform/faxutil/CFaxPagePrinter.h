// CFaxPagePrinter: prints the pages of a fax file on a paged device (a printer, or a PDF writer),
// one fax page a sheet, each at its physical size from its resolution, shrunk to the sheet's
// printable area when larger and centred on it.
#pragma once

#include <QPagedPaintDevice>
#include <QString>

namespace kx {

class CFaxPagePrinter
{
public:
    // Pages count from 1; -1 as first or last means the first or the last page. FALSE when the
    // file cannot be read, the range is empty or a page cannot be read.
    static bool Print(QPagedPaintDevice& device, const QString& tiffPath, int firstPage,
                      int lastPage);
};

} // namespace kx
