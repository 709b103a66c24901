// CDecompressDialogServer: converts the old received-fax files of upgraded mailboxes (".kxx")
// into multi-page fax TIFF files.
//
// An old fax file is a 266-byte header (filler flag at offset 2, page count at offset 4), then
// per page a 10-byte record (data length, coding flags, vertical resolution) followed by the
// page's T.4 data (CT4Decoder). Every count and length is checked against the bytes the file
// has, so a damaged file ends the conversion where it breaks and nothing is read beyond it.
//
// The object is a hidden window ("Decompress_DialogServer"): the upgrade creates it, converts a
// file and destroys it again (COldFaxFileConverter does that for the store).
#pragma once

#include "platform/win/CWnd.h"
#include "store/COldFaxConverter.h"

#include <QImage>
#include <string>

class CDecompressDialogServer : public CWnd
{
public:
    CDecompressDialogServer();
    ~CDecompressDialogServer() override;

    virtual BOOL Create();

    // Converts one file. A file whose extension is not "kxx" (any case), a file without
    // pages and one whose first page cannot be decoded come back as they are, with no page
    // written. Otherwise the pages are decoded in order up to the first that fails, and those
    // pages are written, all at once and atomically, to the name with ".tif" in place of the
    // last four characters, or to a free name beside it when a file has that name already.
    COldFaxConverter::Conversion ConvertToTiff(const std::string& path);

    // The page count of the header; 0 when the file cannot be read.
    static int GetFaxFilePageCount(const std::string& path);
    // Page nPage (from 1) of the file as a fine-resolution fax page; null when it cannot be read
    // or decoded.
    static QImage DecodeFaxPage(const std::string& path, int nPage);
};
