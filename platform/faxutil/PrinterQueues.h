// The system's print queues (CUPS, through Qt's print support): their names and drivers in the
// spooler's order, and each queue's own settings page.
//
// Tests install a source of their own (InstallPrinterQueueSource), as the machines they run on
// may have any queues or none.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace kx {

struct PrinterQueue
{
    std::string strName;
    std::string strDriver; // the queue's make and model
};

std::vector<PrinterQueue> ListPrinterQueues();
// Replaces the spooler as the source of ListPrinterQueues; an empty function restores it.
void InstallPrinterQueueSource(std::function<std::vector<PrinterQueue>()> source);

// Opens the spooler's settings page of the named queue in the desktop's browser; FALSE when no
// queue has that name or nothing could be opened.
BOOL ShowPrinterQueueSettings(const std::string& name);

} // namespace kx
