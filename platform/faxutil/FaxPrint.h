// Printing fax pages on a real printer. Kept apart from the rest of the fax-utility library
// because Qt's print support brings in Qt Widgets: the store and the call handling reach it
// through their host interfaces, the windows and the application call it directly.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

namespace kx {

// Prints pages first to last (1-based, -1 for the first or the last) on the named printer.
BOOL PrintFaxPages(const std::string& printer, const std::string& tiffPath, int firstPage,
                   int lastPage);

} // namespace kx
