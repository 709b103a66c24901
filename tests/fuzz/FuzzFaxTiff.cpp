// Fax files (TIFF) as the viewer, printing, sending and the page merger read them. Every page
// that reads is a fax page of at most the largest size; pages of fax widths write and read back
// with the same pels.
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Pels as black or white, whatever colour table the page carries.
QImage Pels(const QImage& page)
{
    return page.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = kx::fuzz::WriteInput(kx::fuzz::Bytes(data, size), "fax.tif");
    auto reader = kx::CFaxTiffReader::Open(path);
    if (!reader)
        return 0;
    (void)reader.value()->DocumentName();
    std::vector<QImage> pages;
    // A few pages are enough to reach every path; a long file only repeats them.
    const int count = std::min(reader.value()->PageCount(), 4);
    for (int n = 0; n < count; ++n) {
        auto page = reader.value()->ReadPage(n);
        if (!page)
            continue;
        const QImage& image = page.value();
        kx::fuzz::Expect(image.width() <= kx::CFaxTiffReader::kMaxPageWidth &&
                             image.height() <= kx::CFaxTiffReader::kMaxPageLines,
                         "a page read is no larger than the largest fax page");
        if (kx::CFaxImage::IsFaxWidth(image.width()))
            pages.push_back(image);
    }
    if (pages.empty())
        return 0;
    const QString saved = kx::fuzz::ScratchPath("saved.tif");
    kx::fuzz::Expect(kx::CFaxTiffWriter::Write(saved, pages, kx::FaxCompression::G4).ok(),
                     "pages read write again");
    auto again = kx::CFaxTiffReader::Open(saved);
    kx::fuzz::Expect(again.ok() && again.value()->PageCount() == static_cast<int>(pages.size()),
                     "written pages open again");
    for (int n = 0; n < again.value()->PageCount(); ++n) {
        auto page = again.value()->ReadPage(n);
        kx::fuzz::Expect(page.ok() &&
                             Pels(page.value()) == Pels(pages[static_cast<std::size_t>(n)]),
                         "a page writes and reads back with the same pels");
    }
    return 0;
}
