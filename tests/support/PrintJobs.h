// Test helper: a print job of one blank page, handed to the running system's fax printer driver
// as the fax printer's intake hands one over; the job begins and stays open until the driver
// ends it.
#pragma once

#include "platform/faxutil/CDocumentRenderer.h"
#include "platform/faxutil/CFaxDriver.h"
#include "platform/faxutil/CPrintSpool.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/win/WinApi.h"

#include <QString>

namespace kx::test {

// False when the spool could not take the job.
inline bool HandOverBlankPrintJob(const QString& title)
{
    RenderedDocument document;
    document.title = title;
    document.pages = {CFaxImage::Blank(FaxResolution::Fine, 100)};
    auto job = CPrintSpool::Create(document);
    if (!job.ok())
        return false;
    SendMessage(FindWindow(CFaxDriver::kWindowName),
                RegisterWindowMessage(CFaxDriver::kAllocMessage),
                GlobalAddAtom(job.value().id.toStdString()), 0);
    return true;
}

} // namespace kx::test
