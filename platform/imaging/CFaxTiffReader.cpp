#include "platform/imaging/CFaxTiffReader.h"

#include "platform/imaging/CFaxImage.h"

#include <cmath>

namespace kx {

namespace {

int Dpi(float value, uint16_t unit)
{
    if (value <= 0)
        return 0;
    return static_cast<int>(std::lround(unit == RESUNIT_CENTIMETER ? value * 2.54f : value));
}

} // namespace

Result<std::unique_ptr<CFaxTiffReader>, ImagingError> CFaxTiffReader::Open(const QString& path)
{
    std::unique_ptr<CFaxTiffReader> reader(new CFaxTiffReader(path));
    if (!reader->m_file)
        return fail(ImagingError::CannotOpen);
    reader->m_nPages = TIFFNumberOfDirectories(reader->m_file.get());
    return reader;
}

CFaxTiffReader::CFaxTiffReader(const QString& path) : m_file(path) {}

int CFaxTiffReader::CountPages(const QString& path)
{
    auto reader = Open(path);
    return reader ? reader.value()->PageCount() : 0;
}

QString CFaxTiffReader::DocumentName()
{
    TIFF* tif = m_file.get();
    char* name = nullptr;
    if (TIFFSetDirectory(tif, 0) != 1 || TIFFGetField(tif, TIFFTAG_DOCUMENTNAME, &name) != 1 ||
        name == nullptr)
        return {};
    return QString::fromUtf8(name);
}

Result<CFaxTiffReader::PageHeader, ImagingError> CFaxTiffReader::ReadHeader(int page)
{
    TIFF* tif = m_file.get();
    if (page < 0 || page >= m_nPages || TIFFSetDirectory(tif, static_cast<tdir_t>(page)) != 1)
        return fail(ImagingError::NoSuchPage);

    PageHeader header;
    uint16_t bits = 1, samples = 1, unit = RESUNIT_INCH;
    float xres = 0, yres = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &header.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &header.lines);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &header.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
    if (bits != 1 || samples != 1 || header.width == 0 || header.lines == 0)
        return fail(ImagingError::UnsupportedPage);
    if (header.width > static_cast<uint32_t>(kMaxPageWidth) ||
        header.lines > static_cast<uint32_t>(kMaxPageLines))
        return fail(ImagingError::PageTooLarge);
    header.dpiX = Dpi(xres, unit);
    header.dpiY = Dpi(yres, unit);
    return header;
}

Result<QImage, ImagingError> CFaxTiffReader::ReadPage(int page)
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
    TIFF* tif = m_file.get();
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    if (rowBytes <= 0 || rowBytes > image.bytesPerLine())
        return fail(ImagingError::UnsupportedPage);
    for (uint32_t y = 0; y < h.lines; ++y) {
        if (TIFFReadScanline(tif, image.scanLine(static_cast<int>(y)), y, 0) != 1)
            return fail(ImagingError::DamagedPage);
    }
    CFaxImage::SetResolution(image, h.dpiX > 0 ? h.dpiX : CFaxImage::kDpiX,
                             h.dpiY > 0 ? h.dpiY : CFaxImage::LinesPerInch(FaxResolution::Normal));
    return image;
}

} // namespace kx
