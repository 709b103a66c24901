// Cover-page templates, loaded and drawn into a cover page as a fax is prepared. The page drawn
// from a template that loads is a fax page, and writes and reads back as one.
#include "platform/faxutil/CCoverPage.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = kx::fuzz::WriteInput(kx::fuzz::Bytes(data, size), "cover.kxp");
    auto cover = kx::CCoverPage::Load(path);
    if (!cover)
        return 0;
    kx::COVERPAGE_DATA fields{};
    const QImage page = cover.value().Render(fields, kx::FaxResolution::Normal);
    kx::fuzz::Expect(page.width() == kx::CFaxImage::kWidth && page.height() > 0,
                     "a cover page is a fax page");
    const QString tiff = kx::fuzz::ScratchPath("cover.tif");
    kx::fuzz::Expect(kx::CFaxTiffWriter::Write(tiff, {page}, kx::FaxCompression::G3).ok(),
                     "a cover page can be written");
    auto reader = kx::CFaxTiffReader::Open(tiff);
    kx::fuzz::Expect(reader.ok() && reader.value()->PageCount() == 1, "a written cover page opens");
    auto again = reader.value()->ReadPage(0);
    kx::fuzz::Expect(again.ok() && again.value().size() == page.size(),
                     "a written cover page reads back whole");
    return 0;
}
