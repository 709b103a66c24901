// COldFaxConverter: how the upgrade of old mailboxes turns an old received-fax file (".kxx")
// into a fax TIFF. The fax viewer provides the converter and start-up installs it; without one
// the upgrade keeps such files as they are.
#pragma once

#include <string>

class COldFaxConverter
{
public:
    struct Conversion
    {
        std::string strPath; // the TIFF written, or the file given when no page was written
        int nPagesWritten = 0;
        int nPagesDeclared = 0; // the page count of the old file's header
    };

    virtual ~COldFaxConverter() = default;

    // Never deletes the old file; the caller decides what becomes of it.
    virtual Conversion ConvertToTiff(const std::string& path) = 0;

    // The installed converter, or null. Install answers the one it replaces; the caller keeps
    // the converter alive while it is installed.
    static COldFaxConverter* Installed();
    static COldFaxConverter* Install(COldFaxConverter* pConverter);
};
