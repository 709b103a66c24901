/*
 * Joins fax files in two passes over the inputs. The first opens every file and adds up the pages,
 * because the writer is created with the total. The second walks the same open readers in input
 * order, copying a page in its own coding where the reader offers it and otherwise decoding and
 * recoding it. Every failure returns before Commit.
 */
#include "platform/media/FaxPageMerger.h"

#include "platform/base/FilePath.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"

#include <memory>

namespace {

FaxPageMerger::Error readError(kx::ImagingError error)
{
    switch (error) {
    case kx::ImagingError::UnsupportedPage:
        return FaxPageMerger::Error::NotBilevel;
    case kx::ImagingError::PageTooLarge:
        return FaxPageMerger::Error::PageTooLarge;
    case kx::ImagingError::CannotOpen:
    case kx::ImagingError::NoSuchPage:
    case kx::ImagingError::DamagedPage:
    case kx::ImagingError::BadPage:
    case kx::ImagingError::CannotWrite:
        return FaxPageMerger::Error::CannotRead;
    }
    // The switch has no default, so a compiler can warn when an error is added; only a value
    // outside the enumerators gets here.
    return FaxPageMerger::Error::CannotRead;
}

} // namespace

kx::Result<int, FaxPageMerger::Error> FaxPageMerger::merge(const std::vector<std::string>& inputs,
                                                           const std::string& output)
{
    std::vector<std::unique_ptr<kx::CFaxTiffReader>> readers;
    int pageCount = 0;
    for (const std::string& path : inputs) {
        auto reader = kx::CFaxTiffReader::Open(kx::ToQtPath(path));
        if (!reader)
            return kx::fail(Error::CannotRead);
        pageCount += reader.value()->PageCount();
        readers.push_back(std::move(reader.value()));
    }
    auto writer =
        kx::CFaxTiffWriter::Create(kx::ToQtPath(output), pageCount, kx::FaxCompression::G4);
    // With no pages counted, as for an empty list, the failure is blamed on the inputs rather than
    // the output.
    if (!writer)
        return kx::fail(pageCount == 0 ? Error::CannotRead : Error::CannotWrite);
    // One page in memory at a time, however many pages the inputs hold.
    for (const auto& reader : readers) {
        for (int n = 0; n < reader->PageCount(); ++n) {
            // A page coded as a fax sends it goes in as it is; decoding it and coding it again
            // would cost most of the wait before the dial.
            if (auto coded = reader->ReadCodedPage(n)) {
                if (!writer.value()->AddCodedPage(*coded))
                    return kx::fail(Error::CannotWrite);
                continue;
            }
            // Getting no coded page is not an error in itself: the page is decoded here, and only
            // a failure of that ends the merge.
            auto page = reader->ReadPage(n);
            if (!page)
                return kx::fail(readError(page.error()));
            if (!writer.value()->AddPage(page.value()))
                return kx::fail(Error::CannotWrite);
        }
    }
    if (!writer.value()->Commit())
        return kx::fail(Error::CannotWrite);
    // The first pass's sum is also the number written, since a page that is not added returns
    // early: inputs of 2 and 3 pages give 5.
    return pageCount;
}

const char* FaxPageMerger::toString(Error error)
{
    switch (error) {
    case Error::CannotRead:
        return "a fax page cannot be read";
    case Error::NotBilevel:
        return "a fax page is not black and white";
    case Error::PageTooLarge:
        return "a fax page is larger than any fax paper";
    case Error::CannotWrite:
        return "the fax cannot be written";
    }
    return "unknown fax merge error";
}
