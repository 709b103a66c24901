// CDocumentRenderer: any document the fax printer accepts, turned into fax pages and a plain-text
// rendition. Plain text and rich text are painted with Qt, pictures through Qt's image readers,
// PDF and PostScript through Ghostscript, office documents through LibreOffice (to PDF first)
// when it is installed. A fax TIFF whose pages a fax can carry passes as it is. The kind is taken
// from the file's contents (the office kinds also from the file name). A document none of whose
// pages has a mark on it is refused: faxing it would send white paper.
#pragma once

#include "platform/base/Result.h"
#include "platform/faxutil/RenderError.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffWriter.h"

#include <QImage>
#include <QString>
#include <vector>

namespace kx {

enum class DocumentKind
{
    Unknown,
    PlainText,
    RichText,
    Pdf,
    PostScript,
    Picture,
    Office,
    FaxTiff,
};

struct RenderedDocument
{
    QString title;
    std::vector<QImage> pages;
    QString text;
};

class CDocumentRenderer
{
public:
    static DocumentKind Detect(const QString& path);
    [[nodiscard]] static Result<RenderedDocument, RenderError> Render(const QString& path,
                                                                      FaxResolution resolution);
    // Writes the pages as a fax file and the text as a UTF-8 file, each atomically.
    [[nodiscard]] static Result<void, RenderError> WriteFiles(const RenderedDocument& document,
                                                              const QString& faxPath,
                                                              const QString& textPath,
                                                              FaxCompression compression);

private:
    static Result<std::vector<QImage>, RenderError> ReadFaxPages(const QString& path);
    static Result<RenderedDocument, RenderError> RenderOffice(const QString& path,
                                                              FaxResolution resolution);
};

} // namespace kx
