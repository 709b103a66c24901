// COldFaxFileConverter: the fax viewer's converter of old received-fax files for the mailbox
// upgrade. Each conversion makes a CDecompressDialogServer window, converts the file through it
// and destroys it again. Start-up installs one (COldFaxConverter::Install).
#pragma once

#include "store/COldFaxConverter.h"

class COldFaxFileConverter : public COldFaxConverter
{
public:
    Conversion ConvertToTiff(const std::string& path) override;
};
