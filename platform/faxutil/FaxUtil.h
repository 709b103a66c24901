// The fax-utility library, as the application, the message store, the call handler and the
// dialogs call it: the fax printer driver's registration and busy test, the fax application's
// installation, fax images of documents, the capture of the next print job, page counts,
// printing fax pages, cover pages with their thumbnails and test, and fax document titles.
// Plain functions on the user-interface thread; the driver handle is an opaque value the
// application keeps (0 = not registered).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/faxutil/FaxUtilRecords.h"

#include <QRectF>
#include <string>

class QPainter;
class QTextDocument;

namespace kx {

class CFaxDriver;

using HFAXDRIVER = DWORD;

// Results of GenerateFaxImages beside 0 (done).
enum GenerateFaxImagesResult : int
{
    kFaxImagesFailed = 1,
    kFaxImagesUnknownType = 2,      // no way to turn this kind of document into pages
    kFaxImagesConverterMissing = 8, // Ghostscript or LibreOffice is not installed
};

// Records the product's program as the fax application: 0 installed, 1 already installed with
// the same program, 2 not written.
int InstallFaxApplication(const std::string& product, const std::string& programFile,
                          const std::string& programDirectory, DWORD reserved1, DWORD reserved2,
                          int option);
// 0 when the record is gone.
int UninstallFaxApplication(const std::string& product);
// The program recorded as the fax application; empty when none is installed. The print intake
// names it when no system is running.
std::string GetFaxApplicationProgram();

// Creates the fax printer driver's window for the callback; 0 when it cannot be created (for
// example because another running system serves the fax printer).
HFAXDRIVER RegisterFaxDriver(const std::string& product, FaxDriverCallbackFn callback);
BOOL UnregisterFaxDriver(HFAXDRIVER handle);
BOOL IsFaxDriverBusy(HFAXDRIVER handle);
// The registered driver, for the in-process printing paths; null for an unknown handle.
CFaxDriver* GetFaxDriver(HFAXDRIVER handle);

int GenerateFaxImages(HFAXDRIVER handle, FAX_IMAGE_REQUEST* request);
BOOL TrapFaxImages(HFAXDRIVER handle, FAX_TRAP_RECORD* record);
BOOL UntrapFaxImages(HFAXDRIVER handle);
// Prints a text document to the fax printer from this process (the text editor's printing when
// the fax printer is the default printer); a trap set before captures it. TRUE when printed.
BOOL FaxPrintTextDocument(HFAXDRIVER handle, const QTextDocument& document,
                          const std::string& title);

int CountFaxPages(const std::string& tiffPath);

BOOL CreateFaxCoverPage(const std::string& templatePath, const std::string& outputPath,
                        const COVERPAGE_DATA& data);
BOOL DrawFaxCoverPageThumbnail(QPainter& painter, const std::string& templatePath, int width,
                               int height, DWORD flags);
BOOL IsKXPFile(const std::string& path);

// The title of a fax document: the document name stored with its pages, else its file name.
std::string GetFaxDocumentTitle(const std::string& tiffPath);

} // namespace kx
