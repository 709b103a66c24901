// Helpers of the fax-utility tests: a private runtime directory for the whole test program (the
// fax printer's window and spool live there) and documents made by the tests. libtiff's view of a
// fax file is the shared one of tests/support/FaxPages.h.
#pragma once

#include "tests/support/FaxPages.h"

#include <QPageSize>
#include <QString>

namespace kxtest {

// Points XDG_RUNTIME_DIR at a fresh directory, once for the test program; answers it.
QString UseRuntimeDirectory();

// A PDF of the given number of pages (Letter unless told), each with its number in large type.
void WritePdf(const QString& path, int pages, QPageSize::PageSizeId size = QPageSize::Letter);
void WriteFile(const QString& path, const QByteArray& data);

using kx::test::readTiffPages;
using kx::test::TiffPage;

// Number of black pels in a rectangle of a 1-bit page.
int BlackPels(const QString& tiffPath, int page, int x, int y, int w, int h);

} // namespace kxtest
