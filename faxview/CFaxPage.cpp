/*
 * Loads one page of a fax file as it will be shown, passing on the reader's error when the file or
 * page cannot be read.
 */
#include "faxview/CFaxPage.h"

#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"

using kx::CFaxImage;

kx::Result<std::unique_ptr<CFaxPage>, kx::ImagingError> CFaxPage::Load(const std::string& file,
                                                                       int nPage)
{
    auto reader = kx::CFaxTiffReader::Open(QString::fromStdString(file));
    if (!reader)
        return kx::fail(reader.error());
    // Callers count pages from 1, the reader from 0.
    auto image = reader.value()->ReadPage(nPage - 1);
    if (!image)
        return kx::fail(image.error());
    std::unique_ptr<CFaxPage> page(new CFaxPage);
    page->m_nPage = nPage;
    page->m_nPageCount = reader.value()->PageCount();
    page->m_image = std::move(image.value());
    if (page->IsNormalResolution())
        page->m_image = CFaxImage::DoubleLines(page->m_image);
    // Taken after the doubling, so 1100 lines read at 98 dpi are recorded as 2200.
    page->m_FileInfo = {page->m_image.width(), page->m_image.height(), 1, page->m_nPageCount};
    return page;
}

bool CFaxPage::IsNormalResolution() const
{
    return CFaxImage::DpiX(m_image) == 204 && CFaxImage::DpiY(m_image) == 98;
}
