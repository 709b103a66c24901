// CFaxTiffReader: reads the pages of a multi-page fax TIFF file (CCITT G3 or G4, or any other
// 1-bit compression libtiff knows) into QImages that carry their resolution (CFaxImage).
// Pages may be of any fax width; the reader refuses pages that are not 1 bit a pel and pages of
// absurd size, and reports a damaged page instead of returning half of it.
#pragma once

#include "platform/base/Result.h"
#include "platform/imaging/CTiffFile.h"
#include "platform/imaging/ImagingError.h"

#include <QImage>
#include <QString>
#include <memory>

namespace kx {

class CFaxTiffReader
{
public:
    [[nodiscard]] static Result<std::unique_ptr<CFaxTiffReader>, ImagingError>
    Open(const QString& path);

    int PageCount() const { return m_nPages; }
    // Page numbers count from 0.
    [[nodiscard]] Result<QImage, ImagingError> ReadPage(int page);
    // The document name stored with the first page; empty when there is none.
    QString DocumentName();

    // The number of pages of a fax file; 0 when it cannot be read.
    static int CountPages(const QString& path);

private:
    explicit CFaxTiffReader(const QString& path);

    CTiffFile m_file;
    int m_nPages = 0;
};

} // namespace kx
