/*
 * Works out what kind of document a file holds and turns it into fax pages plus plain text. Detect
 * tests the kinds in a fixed order, and Render switches on its answer. Each kind either fills the
 * pages or returns an error, and the pages then pass a common check for none or only blank ones.
 * Office documents take a detour: RenderOffice has LibreOffice write a PDF into a temporary folder
 * and calls Render again on that. WriteFiles stores a finished result as a fax file and a text
 * file.
 */
#include "platform/faxutil/CDocumentRenderer.h"

#include "platform/faxutil/CConverterProcess.h"
#include "platform/faxutil/CFaxPageRenderer.h"
#include "platform/faxutil/CGhostscript.h"
#include "platform/faxutil/FaxPaper.h"
#include "platform/file/CDurableFile.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/rtf/CRtfFile.h"
#include "platform/rtf/CRtfReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>

namespace kx {

namespace {

using namespace std::chrono_literals;

constexpr auto kOfficeTimeout = 180s;
constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;

// Lower case and without the dot, because they are compared with QFileInfo's suffix after toLower.
const QStringList kOfficeSuffixes = {"doc", "docx", "odt",  "ott", "wpd", "wps", "xls", "xlsx",
                                     "ods", "ppt",  "pptx", "odp", "odg", "pub", "vsd"};

// The office kinds by their content, for a document whose name says nothing (a print job, a
// copy of standard input): the types LibreOffice reads, and those they are kinds of.
const QStringList kOfficeTypes = {"application/vnd.oasis.opendocument.text",
                                  "application/vnd.oasis.opendocument.text-template",
                                  "application/vnd.oasis.opendocument.spreadsheet",
                                  "application/vnd.oasis.opendocument.presentation",
                                  "application/vnd.oasis.opendocument.graphics",
                                  "application/vnd.openxmlformats-officedocument.wordprocessingml."
                                  "document",
                                  "application/vnd.openxmlformats-officedocument.spreadsheetml."
                                  "sheet",
                                  "application/vnd.openxmlformats-officedocument.presentationml."
                                  "presentation",
                                  "application/msword",
                                  "application/vnd.ms-excel",
                                  "application/vnd.ms-powerpoint",
                                  "application/vnd.ms-works",
                                  "application/vnd.wordperfect",
                                  "application/x-mspublisher",
                                  "application/vnd.visio"};

// The office type of a document by its content alone, or an invalid type.
QMimeType OfficeType(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    for (const QString& office : kOfficeTypes) {
        // Returns the type that was found, not the listed one it derives from, so that
        // RenderOffice gets the suffix that fits the document itself.
        if (type.inherits(office))
            return type;
    }
    return {};
}

// No black pel on the page.
bool IsBlank(const QImage& page)
{
    // A set bit in the packed rows stands for a black pel, so a single non-zero byte means the
    // page is not blank.
    const std::vector<unsigned char> rows = CFaxImage::PackRows(page);
    return std::all_of(rows.begin(), rows.end(), [](unsigned char bits) { return bits == 0; });
}

// A file over the size limit is reported as CannotRead, just like one that cannot be opened.
Result<QByteArray, RenderError> ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextBytes)
        return fail(RenderError::CannotRead);
    QByteArray data = file.readAll();
    // readAll has no failure result of its own; a read that broke off shows only in the file's
    // error state.
    if (file.error() != QFileDevice::NoError)
        return fail(RenderError::CannotRead);
    return data;
}

} // namespace

// The order of the tests decides between kinds that overlap. RTF comes before the office suffixes,
// so a "report.doc" that holds RTF is RichText and needs no LibreOffice. Plain text comes last
// because it is merely the lack of a zero byte in the first 4096 bytes, which makes an empty file
// PlainText too.
DocumentKind CDocumentRenderer::Detect(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DocumentKind::Unknown;
    const QByteArray head = file.read(4096);
    if (head.startsWith("%PDF"))
        return DocumentKind::Pdf;
    // A PostScript print job may begin with a Ctrl-D, the byte 4, ahead of its "%!".
    if (head.startsWith("%!") || head.startsWith("\x04%!"))
        return DocumentKind::PostScript;
    if (head.trimmed().startsWith("{\\rtf"))
        return DocumentKind::RichText;
    if (kOfficeSuffixes.contains(QFileInfo(path).suffix().toLower()) || OfficeType(path).isValid())
        return DocumentKind::Office;
    // The lengths are given because these signatures contain a zero byte, at which a plain C
    // string would end. A TIFF whose pages do not suit a fax fails ReadFaxPages and goes on to the
    // picture test, to be scaled like any other image.
    if ((head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4))) &&
        ReadFaxPages(path))
        return DocumentKind::FaxTiff;
    // The read of the head moved the position, and the image test looks at the data from the
    // current position.
    file.seek(0);
    if (!QImageReader::imageFormat(&file).isEmpty())
        return DocumentKind::Picture;
    if (!head.contains('\0'))
        return DocumentKind::PlainText;
    return DocumentKind::Unknown;
}

// Returns pages of which at least one has a mark on it, or an error. RenderOffice calls it a
// second time with the converted PDF.
Result<RenderedDocument, RenderError> CDocumentRenderer::Render(const QString& path,
                                                                FaxResolution resolution)
{
    RenderedDocument document;
    document.title = QFileInfo(path).fileName();
    const FaxPaper userPaper = UserPaper();
    switch (Detect(path)) {
    case DocumentKind::Unknown:
        // Detect also answers Unknown for a file it could not open, so the two cases are told
        // apart here.
        return QFileInfo(path).isReadable() ? fail(RenderError::UnknownType)
                                            : fail(RenderError::CannotRead);
    case DocumentKind::PlainText: {
        auto data = ReadText(path);
        if (!data)
            return fail(data.error());
        document.text = CRtfFile::DecodeText(data.value());
        document.pages = CFaxPageRenderer::RenderPlainText(document.text, resolution, userPaper);
        break;
    }
    case DocumentKind::RichText: {
        QTextDocument doc;
        if (auto read = CRtfReader::ReadFile(path, doc); !read)
            return fail(RenderError::CannotRead);
        document.text = doc.toPlainText();
        document.pages = CFaxPageRenderer::RenderDocument(doc, resolution, userPaper);
        break;
    }
    case DocumentKind::Pdf:
    case DocumentKind::PostScript: {
        // Sent on the paper the document was written for.
        auto paper = CGhostscript::FirstPagePaper(path, userPaper);
        if (!paper)
            return fail(paper.error());
        auto pages = CGhostscript::RenderPages(path, resolution, paper.value());
        if (!pages)
            return fail(pages.error());
        document.pages = std::move(pages.value());
        // Failing to extract text does not fail the document: the pages are still good to send,
        // and the text is left empty.
        auto text = CGhostscript::ExtractText(path);
        document.text = text ? text.value() : QString();
        break;
    }
    case DocumentKind::Picture: {
        QImageReader reader(path);
        QImage frame;
        // A failed read ends the loop, whether the frames have run out or one is damaged. It is an
        // error only when no frame was read at all.
        while (reader.read(&frame))
            document.pages.push_back(CFaxPageRenderer::RenderPicture(frame, resolution, userPaper));
        if (document.pages.empty())
            return fail(RenderError::CannotRead);
        break;
    }
    case DocumentKind::Office:
        return RenderOffice(path, resolution);
    case DocumentKind::FaxTiff: {
        auto pages = ReadFaxPages(path);
        if (!pages)
            return fail(pages.error());
        document.pages = std::move(pages.value());
        break;
    }
    }
    // Must come before the blank test: all_of is true for an empty list, so a document without
    // pages would otherwise be reported as blank.
    if (document.pages.empty())
        return fail(RenderError::NoPages);
    if (std::all_of(document.pages.begin(), document.pages.end(), IsBlank))
        return fail(RenderError::BlankPages);
    return document;
}

// All or nothing: one page that cannot be read or has another width or resolution refuses the
// whole file. Detect uses this as its test and Render calls it again for the pages, so a fax TIFF
// is read twice.
Result<std::vector<QImage>, RenderError> CDocumentRenderer::ReadFaxPages(const QString& path)
{
    auto reader = CFaxTiffReader::Open(path);
    if (!reader)
        return fail(RenderError::CannotRead);
    std::vector<QImage> pages;
    for (int i = 0; i < reader.value()->PageCount(); ++i) {
        auto page = reader.value()->ReadPage(i);
        // Only pages a fax terminal takes as they are: the fax widths, at a fax resolution.
        if (!page || !CFaxImage::IsFaxWidth(page.value().width()) ||
            CFaxImage::DpiX(page.value()) != CFaxImage::kDpiX)
            return fail(RenderError::UnknownType);
        pages.push_back(std::move(page.value()));
    }
    if (pages.empty())
        return fail(RenderError::NoPages);
    return pages;
}

Result<RenderedDocument, RenderError> CDocumentRenderer::RenderOffice(const QString& path,
                                                                      FaxResolution resolution)
{
    // The program goes by either name, depending on the installation; the second is tried only
    // when the first is not on PATH.
    QString office = CConverterProcess::Find("soffice");
    if (office.isEmpty())
        office = CConverterProcess::Find("libreoffice");
    if (office.isEmpty())
        return fail(RenderError::OfficeMissing);
    // The folder holds the copy, the profile and the PDF, and is deleted when this object goes out
    // of scope. It must therefore outlive the nested Render call.
    QTemporaryDir out;
    if (!out.isValid())
        return fail(RenderError::CannotWrite);
    // LibreOffice goes by a document's name as much as by its content: a document whose name has
    // no office suffix (a print job) is given to it as a copy named after its type.
    QString input = QFileInfo(path).absoluteFilePath();
    if (!kOfficeSuffixes.contains(QFileInfo(path).suffix().toLower())) {
        // Without an office suffix Detect can only have chosen Office by content, so OfficeType
        // has a type to name the copy after: a print job "job1" holding a Word document becomes
        // "document.docx".
        input = out.filePath("document." + OfficeType(path).preferredSuffix());
        if (!QFile::copy(path, input))
            return fail(RenderError::CannotWrite);
    }
    // A profile of its own, so that a running LibreOffice of the user is not disturbed.
    QStringList args = {"-env:UserInstallation=" +
                            QUrl::fromLocalFile(out.filePath("profile")).toString(),
                        "--headless",
                        "--convert-to",
                        "pdf",
                        "--outdir",
                        out.path(),
                        input};
    if (auto run = CConverterProcess::Run(office, args, kOfficeTimeout); !run)
        return fail(run.error());
    // LibreOffice names its output after the input, less the last suffix: "plan.v2.docx" gives
    // "plan.v2.pdf". An exit code of 0 does not prove that it wrote the file, hence the test for
    // its existence.
    QString pdf = out.filePath(QFileInfo(input).completeBaseName() + ".pdf");
    if (!QFileInfo::exists(pdf))
        return fail(RenderError::ConverterFailed);
    auto document = Render(pdf, resolution);
    // The nested Render took the title from the temporary PDF, so the user's own file name is put
    // back.
    if (document)
        document.value().title = QFileInfo(path).fileName();
    return document;
}

// The fax file is written first. When the text file then fails, the fax file stays on disk and the
// caller gets CannotWrite.
Result<void, RenderError> CDocumentRenderer::WriteFiles(const RenderedDocument& document,
                                                        const QString& faxPath,
                                                        const QString& textPath,
                                                        FaxCompression compression)
{
    if (auto written = CFaxTiffWriter::Write(faxPath, document.pages, compression, document.title);
        !written)
        return fail(RenderError::CannotWrite);
    if (!SaveFileDurably(textPath, document.text.toUtf8()))
        return fail(RenderError::CannotWrite);
    return {};
}

} // namespace kx
