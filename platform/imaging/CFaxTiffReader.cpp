#include "platform/imaging/CFaxTiffReader.h"

#include "platform/imaging/CFaxImage.h"

#include <cmath>

namespace kx {

namespace {

constexpr uint32_t kMaxWidth = 8192;
constexpr uint32_t kMaxLines = 65536;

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

CFaxTiffReader::CFaxTiffReader(const QString& path) : m_file(path, "r") {}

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

Result<QImage, ImagingError> CFaxTiffReader::ReadPage(int page)
{
    TIFF* tif = m_file.get();
    if (page < 0 || page >= m_nPages || TIFFSetDirectory(tif, static_cast<tdir_t>(page)) != 1)
        return fail(ImagingError::NoSuchPage);

    uint32_t width = 0, lines = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, unit = RESUNIT_INCH;
    float xres = 0, yres = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &lines);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
    if (bits != 1 || samples != 1 || width == 0 || lines == 0 || width > kMaxWidth ||
        lines > kMaxLines)
        return fail(ImagingError::UnsupportedPage);

    QImage image(static_cast<int>(width), static_cast<int>(lines), QImage::Format_Mono);
    if (image.isNull())
        return fail(ImagingError::UnsupportedPage);
    // Bit 1 is black in a min-is-white file, white otherwise.
    if (photometric == PHOTOMETRIC_MINISBLACK)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    else
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    if (rowBytes <= 0 || rowBytes > image.bytesPerLine())
        return fail(ImagingError::UnsupportedPage);
    for (uint32_t y = 0; y < lines; ++y) {
        if (TIFFReadScanline(tif, image.scanLine(static_cast<int>(y)), y, 0) != 1)
            return fail(ImagingError::DamagedPage);
    }
    int dpiX = Dpi(xres, unit);
    int dpiY = Dpi(yres, unit);
    CFaxImage::SetResolution(image, dpiX > 0 ? dpiX : CFaxImage::kDpiX,
                             dpiY > 0 ? dpiY : CFaxImage::LinesPerInch(FaxResolution::Normal));
    return image;
}

} // namespace kx
