/*
 * Turns the application's plain calls into work on driver objects, the document renderer, cover
 * pages and TIFF files, converting native path strings to Qt paths on the way in. Registered
 * drivers live in one map that owns them; calls that need a driver look it up by handle, so
 * RegisterFaxDriver has to come first and an unknown handle yields FALSE or null. The fax
 * application is a small text record that one function writes, one reads and one deletes. Neither
 * the map nor the handle counter is locked, so the calls belong on one thread.
 */
#include "platform/faxutil/FaxUtil.h"

#include "platform/base/FilePath.h"
#include "platform/faxutil/CCoverPage.h"
#include "platform/faxutil/CDocumentRenderer.h"
#include "platform/faxutil/CFaxDriver.h"
#include "platform/faxutil/CFaxPageRenderer.h"
#include "platform/faxutil/FaxPaper.h"
#include "platform/file/CDurableFile.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstring>
#include <map>
#include <memory>

namespace kx {

namespace {

// Owns the drivers: erasing an entry destroys its driver. The map is built at first use, so it
// does not depend on the start-up order of other globals.
std::map<HFAXDRIVER, std::unique_ptr<CFaxDriver>>& Drivers()
{
    static std::map<HFAXDRIVER, std::unique_ptr<CFaxDriver>> drivers;
    return drivers;
}

// Starts at 1 because 0 tells callers that registration failed.
HFAXDRIVER g_nextHandle = 1;

QString FaxApplicationFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/kexora/faxprinter.txt";
}

// The length is bounded by the field size, so a field filled to its last byte without a terminator
// is not read past its end.
QString FromField(const char* field)
{
    return kx::ToQtPath(std::string_view(field, strnlen(field, kFaxPathSize)));
}

// A new empty file in the temporary folder that outlives this call.
QString NewTempFile(const QString& pattern)
{
    QTemporaryFile file(QDir::temp().filePath(pattern));
    if (!file.open())
        return {};
    // Without this the file would vanish when the object goes out of scope. Removing it becomes
    // the duty of whoever takes the name.
    file.setAutoRemove(false);
    return file.fileName();
}

} // namespace

void CopyToField(char (&field)[kFaxPathSize], const std::string& text)
{
    // One byte is kept for the terminator: a 300-byte text keeps its first 259 bytes. The cut
    // counts bytes, not characters.
    std::size_t n = std::min(text.size(), kFaxPathSize - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

int InstallFaxApplication(const std::string& product, const std::string& programFile,
                          const std::string& programDirectory, DWORD, DWORD, int)
{
    QByteArray record = QByteArray::fromStdString(
        "product=" + product + "\nprogram=" + programDirectory + "/" + programFile + "\n");
    QFile existing(FaxApplicationFile());
    // The whole record is compared, so a change of product name, directory or program file leads
    // to a rewrite.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == record)
        return 1;
    // The result is not needed here: if the folder cannot be made, the save below fails and gives
    // 2.
    QDir().mkpath(QFileInfo(FaxApplicationFile()).path());
    if (!kx::SaveFileDurably(FaxApplicationFile(), record))
        return 2;
    return 0;
}

int UninstallFaxApplication(const std::string&)
{
    QFile file(FaxApplicationFile());
    // A record that was never there counts as removed, so uninstalling twice still gives 0.
    return !file.exists() || file.remove() ? 0 : 1;
}

std::string GetFaxApplicationProgram()
{
    QFile file(FaxApplicationFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Looks for the line that InstallFaxApplication wrote; 8 is the length of "program=".
        if (line.startsWith("program="))
            return line.mid(8).toStdString();
    }
    return {};
}

HFAXDRIVER RegisterFaxDriver(const std::string& product, FaxDriverCallbackFn callback)
{
    auto driver = std::make_unique<CFaxDriver>(product, callback);
    // The driver enters the map only once it has started; on failure the unique_ptr destroys it
    // here and no handle is used up.
    if (!driver->Start())
        return 0;
    HFAXDRIVER handle = g_nextHandle++;
    Drivers().emplace(handle, std::move(driver));
    return handle;
}

BOOL UnregisterFaxDriver(HFAXDRIVER handle)
{
    // Destroys the driver, so a pointer obtained earlier from GetFaxDriver must not be used
    // afterwards.
    return Drivers().erase(handle) != 0 ? TRUE : FALSE;
}

BOOL IsFaxDriverBusy(HFAXDRIVER handle)
{
    CFaxDriver* driver = GetFaxDriver(handle);
    return driver != nullptr && driver->IsBusy() ? TRUE : FALSE;
}

CFaxDriver* GetFaxDriver(HFAXDRIVER handle)
{
    auto it = Drivers().find(handle);
    return it == Drivers().end() ? nullptr : it->second.get();
}

// Renders the document and writes its pages and text to two new temporary files. The handle is
// ignored, so this works without a registered driver. The request's output paths are filled only
// on success; on failure they stay as the caller left them.
int GenerateFaxImages(HFAXDRIVER, FAX_IMAGE_REQUEST* request)
{
    if (request == nullptr)
        return kFaxImagesFailed;
    auto document = CDocumentRenderer::Render(FromField(request->szDocument), FaxResolution::Fine);
    if (!document) {
        // Only the cases a caller can explain to the user get their own code; every other
        // rendering error becomes the general failure.
        switch (document.error()) {
        case RenderError::UnknownType:
            return kFaxImagesUnknownType;
        case RenderError::GhostscriptMissing:
        case RenderError::OfficeMissing:
            return kFaxImagesConverterMissing;
        default:
            return kFaxImagesFailed;
        }
    }
    QString tiff = NewTempFile("kexora-XXXXXX.tif");
    QString text = NewTempFile("kexora-XXXXXX.txt");
    if (tiff.isEmpty() || text.isEmpty() ||
        !CDocumentRenderer::WriteFiles(document.value(), tiff, text, FaxCompression::G3)) {
        // Either name may be empty here. Removing an empty name merely fails, so both are tried
        // without asking which step went wrong.
        QFile::remove(tiff);
        QFile::remove(text);
        return kFaxImagesFailed;
    }
    // From here on the two files are the caller's; nothing in this library call removes them.
    CopyToField(request->szTextFile, ToNativePath(text));
    CopyToField(request->szTiffFile, ToNativePath(tiff));
    return 0;
}

BOOL TrapFaxImages(HFAXDRIVER handle, FAX_TRAP_RECORD* record)
{
    CFaxDriver* driver = GetFaxDriver(handle);
    if (driver == nullptr || record == nullptr)
        return FALSE;
    // Cleared before the driver gets the record, so a 1 left from an earlier capture cannot pass
    // for a new one.
    record->bCaptured = 0;
    driver->SetTrap(record);
    return TRUE;
}

BOOL UntrapFaxImages(HFAXDRIVER handle)
{
    CFaxDriver* driver = GetFaxDriver(handle);
    if (driver == nullptr)
        return FALSE;
    driver->ClearTrap();
    return TRUE;
}

BOOL FaxPrintTextDocument(HFAXDRIVER handle, const QTextDocument& document,
                          const std::string& title)
{
    CFaxDriver* driver = GetFaxDriver(handle);
    if (driver == nullptr)
        return FALSE;
    // Builds by hand what CDocumentRenderer would produce from a file, since the document exists
    // only in memory. It states no paper of its own, so the user's paper is taken.
    RenderedDocument rendered;
    rendered.title = QString::fromStdString(title);
    rendered.pages = CFaxPageRenderer::RenderDocument(document, FaxResolution::Fine, UserPaper());
    rendered.text = document.toPlainText();
    return driver->PrintDocument(rendered) ? TRUE : FALSE;
}

int CountFaxPages(const std::string& tiffPath)
{
    return CFaxTiffReader::CountPages(kx::ToQtPath(tiffPath));
}

BOOL CreateFaxCoverPage(const std::string& templatePath, const std::string& outputPath,
                        const COVERPAGE_DATA& data)
{
    auto coverPage = CCoverPage::Load(kx::ToQtPath(templatePath));
    if (!coverPage)
        return FALSE;
    QImage page = coverPage.value().Render(data, FaxResolution::Fine);
    return CFaxTiffWriter::Write(kx::ToQtPath(outputPath), {page}, FaxCompression::G3,
                                 coverPage.value().Name())
               ? TRUE
               : FALSE;
}

BOOL DrawFaxCoverPageThumbnail(QPainter& painter, const std::string& templatePath, int width,
                               int height, DWORD)
{
    auto coverPage = CCoverPage::Load(kx::ToQtPath(templatePath));
    if (!coverPage)
        return FALSE;
    // The thumbnail starts at the painter's origin, so the caller positions it by translating the
    // painter first.
    coverPage.value().DrawThumbnail(painter, QRectF(0, 0, width, height));
    return TRUE;
}

BOOL IsKXPFile(const std::string& path)
{
    return CCoverPage::IsCoverPageFile(kx::ToQtPath(path)) ? TRUE : FALSE;
}

std::string GetFaxDocumentTitle(const std::string& tiffPath)
{
    QString path = kx::ToQtPath(tiffPath);
    auto reader = CFaxTiffReader::Open(path);
    // A file that cannot be opened and one without a stored name end up alike: "/tmp/a.tif" is
    // then titled "a.tif".
    QString title = reader ? reader.value()->DocumentName() : QString();
    if (title.isEmpty())
        title = QFileInfo(path).fileName();
    return title.toStdString();
}

} // namespace kx
