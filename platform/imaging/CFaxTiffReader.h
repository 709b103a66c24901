// CFaxTiffReader: reads the pages of a multi-page fax TIFF file (CCITT G3 or G4, or any other
// 1-bit compression libtiff knows) into QImages that carry their resolution (CFaxImage).
// Pages may be of any width and length a fax page can have (kMaxPageWidth, kMaxPageLines); the
// reader refuses larger pages before it decodes or allocates anything for them, refuses pages
// that are not 1 bit a pel, and reports a damaged page instead of returning half of it. Every
// reader of fax files goes through here: the viewer, printing, sending and received faxes.
#pragma once

#include "platform/base/Result.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CTiffFile.h"
#include "platform/imaging/ImagingError.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kx {

class CFaxTiffReader
{
public:
    // The largest page a fax can be: the widest T.4 paper (A3, 2432 pels at 204 pels an inch)
    // and the longest (A3, 420 mm) at the finest resolution a fax terminal sends (superfine, 391
    // lines an inch: 6466 lines), with about a quarter more for header lines and scanners that
    // run long. Such a page takes 2.4 MiB in memory.
    static constexpr int kMaxPageWidth = 2432;
    static constexpr int kMaxPageLines = 8192;

    [[nodiscard]] static Result<std::unique_ptr<CFaxTiffReader>, ImagingError>
    Open(const QString& path);

    int PageCount() const { return m_nPages; }
    // Page numbers count from 0. Defined below in this header: only the programs that make
    // pictures of pages link Qt's picture library for it (kexora-line checks and sends pages).
    [[nodiscard]] Result<QImage, ImagingError> ReadPage(int page);

    // What a page is, once every row of it decodes: the size and resolution ReadPage would give
    // it, with the same errors, without a picture of it kept (a fax page's rows are decoded but
    // not drawn), for a check that a page can be sent.
    struct PageShape
    {
        int width = 0;
        int lines = 0;
        int dpiX = 0;
        int dpiY = 0;
    };
    [[nodiscard]] Result<PageShape, ImagingError> CheckPage(int page);

    // A page as the file codes it, for a copy into another fax file without decoding it: its
    // strips as they are, with the tags they need. Only pages coded as a fax sends them come so:
    // CCITT G3 (1-D or 2-D) or G4 without uncompressed mode, 1 bit a pel, white as 0, in strips,
    // top row first, of a fax width (CFaxImage::IsFaxWidth) and no larger than kMaxPageLines.
    struct CodedPage
    {
        uint32_t width = 0;
        uint32_t lines = 0;
        int dpiX = 0; // as ReadPage gives them: a page without a resolution is normal
        int dpiY = 0;
        uint16_t compression = COMPRESSION_CCITTFAX4;
        uint32_t options = 0; // its GROUP3OPTIONS or GROUP4OPTIONS
        uint16_t fillOrder = FILLORDER_MSB2LSB;
        uint32_t rowsPerStrip = 0;
        std::vector<QByteArray> strips;
    };
    // Nothing for a page coded or laid out otherwise, or whose strips cannot be read: ReadPage
    // decodes those (and reports what is wrong with them).
    std::optional<CodedPage> ReadCodedPage(int page);
    // The document name stored with the first page; empty when there is none.
    QString DocumentName();

    // The number of pages of a fax file; 0 when it cannot be read.
    static int CountPages(const QString& path);

private:
    explicit CFaxTiffReader(const QString& path);

    struct PageHeader
    {
        uint32_t width = 0;
        uint32_t lines = 0;
        uint16_t photometric = PHOTOMETRIC_MINISWHITE;
        int dpiX = 0;
        int dpiY = 0;
    };
    // The current page's header, once its size and depth are those of a fax page.
    Result<PageHeader, ImagingError> ReadHeader(int page);
    // Each row of the current page decoded into memory from first on, a row every stride bytes
    // (0: every row into the same buffer); false at the first row that does not decode.
    bool DecodeRows(const PageHeader& header, unsigned char* first, qsizetype stride);

    CTiffFile m_file;
    int m_nPages = 0;
};

inline Result<QImage, ImagingError> CFaxTiffReader::ReadPage(int page)
{
    auto header = ReadHeader(page);
    if (!header)
        return fail(header.error());
    const PageHeader& h = header.value();
    QImage image(static_cast<int>(h.width), static_cast<int>(h.lines), QImage::Format_Mono);
    if (image.isNull())
        return fail(ImagingError::UnsupportedPage);
    // Bit 1 is black in a min-is-white file, white otherwise.
    if (h.photometric == PHOTOMETRIC_MINISBLACK)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    else
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const tmsize_t rowBytes = TIFFScanlineSize(m_file.get());
    if (rowBytes <= 0 || rowBytes > image.bytesPerLine())
        return fail(ImagingError::UnsupportedPage);
    if (!DecodeRows(h, image.bits(), image.bytesPerLine()))
        return fail(ImagingError::DamagedPage);
    CFaxImage::SetResolution(image, h.dpiX > 0 ? h.dpiX : CFaxImage::kDpiX,
                             h.dpiY > 0 ? h.dpiY : CFaxImage::LinesPerInch(FaxResolution::Normal));
    return image;
}

} // namespace kx
