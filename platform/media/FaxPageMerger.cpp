#include "platform/media/FaxPageMerger.h"

#include <memory>
#include <tiffio.h>

namespace {

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Copies the current page of `in` as page `page` of `total` into `out`.
kx::Result<void, FaxPageMerger::Error> copyPage(TIFF* in, TIFF* out, int page, int total)
{
    uint32_t width = 0;
    uint32_t length = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    if (!TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(in, TIFFTAG_IMAGELENGTH, &length) || width == 0)
        return kx::fail(FaxPageMerger::Error::CannotRead);
    TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    if (bitsPerSample != 1 || samplesPerPixel != 1)
        return kx::fail(FaxPageMerger::Error::NotBilevel);
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &photometric);
    float xResolution = 204.0f;
    float yResolution = 196.0f;
    uint16_t resolutionUnit = RESUNIT_INCH;
    TIFFGetField(in, TIFFTAG_XRESOLUTION, &xResolution);
    TIFFGetField(in, TIFFTAG_YRESOLUTION, &yResolution);
    TIFFGetFieldDefaulted(in, TIFFTAG_RESOLUTIONUNIT, &resolutionUnit);

    TIFFSetField(out, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, length);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(out, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_XRESOLUTION, xResolution);
    TIFFSetField(out, TIFFTAG_YRESOLUTION, yResolution);
    TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, resolutionUnit);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, length);
    TIFFSetField(out, TIFFTAG_PAGENUMBER, page, total);

    std::vector<unsigned char> row(static_cast<std::size_t>(TIFFScanlineSize(in)));
    for (uint32_t r = 0; r < length; ++r) {
        if (TIFFReadScanline(in, row.data(), r, 0) < 0)
            return kx::fail(FaxPageMerger::Error::CannotRead);
        if (TIFFWriteScanline(out, row.data(), r, 0) < 0)
            return kx::fail(FaxPageMerger::Error::CannotWrite);
    }
    if (!TIFFWriteDirectory(out))
        return kx::fail(FaxPageMerger::Error::CannotWrite);
    return {};
}

} // namespace

kx::Result<int, FaxPageMerger::Error> FaxPageMerger::merge(const std::vector<std::string>& inputs,
                                                           const std::string& output)
{
    std::vector<TiffHandle> sources;
    int total = 0;
    for (const std::string& path : inputs) {
        TiffHandle in(TIFFOpen(path.c_str(), "r"));
        if (!in)
            return kx::fail(Error::CannotRead);
        total += TIFFNumberOfDirectories(in.get());
        sources.push_back(std::move(in));
    }
    TiffHandle out(TIFFOpen(output.c_str(), "w"));
    if (!out)
        return kx::fail(Error::CannotWrite);
    int page = 0;
    for (const TiffHandle& in : sources) {
        do {
            auto copied = copyPage(in.get(), out.get(), page++, total);
            if (!copied.ok())
                return kx::fail(copied.error());
        } while (TIFFReadDirectory(in.get()));
    }
    if (!TIFFFlush(out.get()))
        return kx::fail(Error::CannotWrite);
    return page;
}

const char* FaxPageMerger::toString(Error error)
{
    switch (error) {
    case Error::CannotRead:
        return "a fax page cannot be read";
    case Error::NotBilevel:
        return "a fax page is not black and white";
    case Error::CannotWrite:
        return "the fax cannot be written";
    }
    return "unknown fax merge error";
}
