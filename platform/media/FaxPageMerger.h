// FaxPageMerger: joins the pages of several fax TIFFs into one multi-page TIFF, in order.
//
// A fax sent from a message goes out in one call even when its pages come from several files (one
// fax image per document of the message). QRVFax hands such a list here and sends the result.
// A page coded as a fax sends it (CCITT G3 or G4, white as 0, of a fax width: what
// CFaxTiffReader::ReadCodedPage takes) is copied in its own coding, strips and all, with its
// resolution; every other page is decoded and written again as CCITT Group 4 with its own width,
// length and resolution, through the imaging layer's reader and writer; only bilevel pages (one
// bit, one sample) of a size a fax page can have are taken. A copied page is not decoded here:
// damage in its coded rows is found by the sender's check of each input, which decodes every
// page before the merge (FaxTerminal::checkDocument, then checkJoined). Pages go through one at a
// time, so the memory a merge takes is that of one page whatever the number of pages. The output is
// written atomically: after a failure any previous file is left as it was.
#pragma once

#include "platform/base/Result.h"

#include <string>
#include <vector>

class FaxPageMerger
{
public:
    enum class Error
    {
        CannotRead,   // an input is missing, is no TIFF or a page cannot be decoded
        NotBilevel,   // an input page is not black and white
        PageTooLarge, // an input page is wider or longer than any fax page
        CannotWrite,  // the output cannot be created or written
    };

    // The number of pages written.
    [[nodiscard]] static kx::Result<int, Error> merge(const std::vector<std::string>& inputs,
                                                      const std::string& output);

    static const char* toString(Error error);
};
