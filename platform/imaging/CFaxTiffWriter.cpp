/*
 * Writes fax pages into one TIFF through libtiff, on top of a durable file that takes the final
 * name only at Commit. Create opens the durable file first and libtiff on it second; AddPage
 * encodes a picture and AddCodedPage copies ready strips, each closing its page's directory. The
 * count of written pages numbers the pages and must reach the promised count before Commit goes
 * ahead. A failed write sets m_bFailed, which blocks all later calls.
 */
#include "platform/imaging/CFaxTiffWriter.h"

#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CTiffFile.h"

namespace kx {

namespace {

// The tags of every page but its coding's.
void SetPageTags(TIFF* tif, uint32_t width, uint32_t lines, int dpiX, int dpiY, int number,
                 int count, const QByteArray& name)
{
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, lines);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(dpiX));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(dpiY));
    // The number counts from 0 and comes with the total, so the first of three pages carries 0 and
    // 3. This is why Create must know the page count in advance.
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(number),
                 static_cast<uint16_t>(count));
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "Kexora");
    // Without a name the tag is left out, and CFaxTiffReader::DocumentName then returns an empty
    // string.
    if (!name.isEmpty())
        TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, name.constData());
}

// Sets the page's tags, encodes its rows in order and closes its directory. All tags must be set
// before the first row, because libtiff fixes the page's layout and coding when writing starts.
// The caller has checked the width and height.
bool WritePage(TIFF* tif, const QImage& page, int number, int count, FaxCompression compression,
               const QByteArray& name)
{
    const uint32_t width = static_cast<uint32_t>(page.width());
    const uint32_t lines = static_cast<uint32_t>(page.height());
    SetPageTags(tif, width, lines, CFaxImage::DpiX(page), CFaxImage::DpiY(page), number, count,
                name);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    // The whole page goes into a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, lines);
    if (compression == FaxCompression::G4) {
        // The compression is set before its options, as libtiff knows the option tags only once
        // the fax codec is chosen.
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, 0);
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        // Fill bits make each end-of-line code finish on a byte boundary. The 2-D flag is not set,
        // so every line is coded in one dimension.
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
    }
    std::vector<unsigned char> rows = CFaxImage::PackRows(page);
    // Exact because fax widths divide by 8: 1728 pels take 216 bytes, so row 10 starts at byte
    // 2160.
    const std::size_t rowBytes = width / 8;
    for (uint32_t y = 0; y < lines; ++y) {
        if (TIFFWriteScanline(tif, rows.data() + y * rowBytes, y, 0) != 1)
            return false;
    }
    // Ends this page and gives the next one a fresh directory, so no tags carry over.
    return TIFFWriteDirectory(tif) == 1;
}

bool WriteCodedPage(TIFF* tif, const CFaxTiffReader::CodedPage& page, int number, int count,
                    const QByteArray& name)
{
    SetPageTags(tif, page.width, page.lines, page.dpiX, page.dpiY, number, count, name);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, page.compression);
    // Any compression other than G4 is taken for G3, which fits the two codings ReadCodedPage lets
    // through.
    TIFFSetField(tif,
                 page.compression == COMPRESSION_CCITTFAX4 ? TIFFTAG_GROUP4OPTIONS
                                                           : TIFFTAG_GROUP3OPTIONS,
                 page.options);
    TIFFSetField(tif, TIFFTAG_FILLORDER, page.fillOrder);
    // Must be the value the strips were cut with, or a reader would assign their lines wrongly.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.rowsPerStrip);
    for (std::size_t strip = 0; strip < page.strips.size(); ++strip) {
        const QByteArray& bytes = page.strips[strip];
        // libtiff only reads the bytes of a raw strip.
        if (TIFFWriteRawStrip(tif, static_cast<uint32_t>(strip),
                              const_cast<char*>(bytes.constData()), bytes.size()) != bytes.size())
            return false;
    }
    return TIFFWriteDirectory(tif) == 1;
}

} // namespace

Result<void, ImagingError> CFaxTiffWriter::Write(const QString& path,
                                                 const std::vector<QImage>& pages,
                                                 FaxCompression compression,
                                                 const QString& documentName)
{
    // All pages are checked before Create opens anything, so one bad page in the list costs no
    // file work. An empty list passes here and is refused by Create as BadPage.
    for (const QImage& page : pages) {
        if (!CFaxImage::IsFaxWidth(page.width()) || page.height() <= 0)
            return fail(ImagingError::BadPage);
    }
    auto writer = Create(path, static_cast<int>(pages.size()), compression, documentName);
    if (!writer)
        return fail(writer.error());
    for (const QImage& page : pages) {
        // Returning here drops the writer without a commit, so a file already at path stays as it
        // was.
        if (auto added = writer.value()->AddPage(page); !added)
            return added;
    }
    return writer.value()->Commit();
}

Result<std::unique_ptr<CFaxTiffWriter>, ImagingError>
CFaxTiffWriter::Create(const QString& path, int pageCount, FaxCompression compression,
                       const QString& documentName)
{
    if (pageCount <= 0)
        return fail(ImagingError::BadPage);
    std::unique_ptr<CFaxTiffWriter> writer(
        new CFaxTiffWriter(path, pageCount, compression, documentName));
    if (!writer->m_save.open(QIODevice::WriteOnly))
        return fail(ImagingError::CannotWrite);
    // libtiff writes (and seeks) through the durable file.
    writer->m_file = std::make_unique<CTiffFile>(writer->m_save, path, "w");
    if (!*writer->m_file)
        return fail(ImagingError::CannotWrite);
    return writer;
}

CFaxTiffWriter::CFaxTiffWriter(const QString& path, int pageCount, FaxCompression compression,
                               const QString& documentName)
    : m_save(path), m_nPageCount(pageCount), m_compression(compression),
      m_name(documentName.toUtf8())
{
}

// Members go in reverse order of declaration, so libtiff flushes its last bytes while m_save still
// exists; nothing is committed.
CFaxTiffWriter::~CFaxTiffWriter() = default;

Result<void, ImagingError> CFaxTiffWriter::AddPage(const QImage& page)
{
    if (m_bFailed)
        return fail(ImagingError::CannotWrite);
    // A page refused here has written nothing and does not set m_bFailed, so the caller may still
    // add a proper one.
    if (!CFaxImage::IsFaxWidth(page.width()) || page.height() <= 0 || m_nWritten == m_nPageCount)
        return fail(ImagingError::BadPage);
    // A failed write may leave part of a page behind, so the writer is given up for good.
    if (!WritePage(m_file->get(), page, m_nWritten, m_nPageCount, m_compression, m_name)) {
        m_bFailed = true;
        return fail(ImagingError::CannotWrite);
    }
    ++m_nWritten;
    return {};
}

Result<void, ImagingError> CFaxTiffWriter::AddCodedPage(const CFaxTiffReader::CodedPage& page)
{
    if (m_bFailed)
        return fail(ImagingError::CannotWrite);
    // Coding, options and strip layout are taken as given, so the page should be one that
    // ReadCodedPage returned.
    if (!CFaxImage::IsFaxWidth(static_cast<int>(page.width)) || page.lines == 0 ||
        page.strips.empty() || m_nWritten == m_nPageCount)
        return fail(ImagingError::BadPage);
    if (!WriteCodedPage(m_file->get(), page, m_nWritten, m_nPageCount, m_name)) {
        m_bFailed = true;
        return fail(ImagingError::CannotWrite);
    }
    ++m_nWritten;
    return {};
}

Result<void, ImagingError> CFaxTiffWriter::Commit()
{
    // With two of three pages written this gives BadPage and leaves the writer open for the third.
    if (m_bFailed || m_nWritten != m_nPageCount)
        return fail(m_bFailed ? ImagingError::CannotWrite : ImagingError::BadPage);
    m_bFailed = true; // a second commit has nothing left to put in place
    // The order matters: Close flushes libtiff's last bytes into m_save before the commit, and if
    // that flush fails the commit is not tried.
    if (!m_file->Close() || !m_save.commit())
        return fail(ImagingError::CannotWrite);
    return {};
}

} // namespace kx
