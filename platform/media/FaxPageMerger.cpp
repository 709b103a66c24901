#include "platform/media/FaxPageMerger.h"

#include "platform/base/FilePath.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"

kx::Result<int, FaxPageMerger::Error> FaxPageMerger::merge(const std::vector<std::string>& inputs,
                                                           const std::string& output)
{
    std::vector<QImage> pages;
    for (const std::string& path : inputs) {
        auto reader = kx::CFaxTiffReader::Open(kx::ToQtPath(path));
        if (!reader)
            return kx::fail(Error::CannotRead);
        for (int n = 0; n < reader.value()->PageCount(); ++n) {
            auto page = reader.value()->ReadPage(n);
            if (!page)
                return kx::fail(page.error() == kx::ImagingError::UnsupportedPage
                                    ? Error::NotBilevel
                                    : Error::CannotRead);
            pages.push_back(std::move(page.value()));
        }
    }
    if (!kx::CFaxTiffWriter::Write(kx::ToQtPath(output), pages, kx::FaxCompression::G4))
        return kx::fail(Error::CannotWrite);
    return static_cast<int>(pages.size());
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
