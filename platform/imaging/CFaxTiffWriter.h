// CFaxTiffWriter: writes fax pages (QImages of 1728 pels, or 2048 and 2432 for the wider paper
// sizes, resolution in their dots-per-metre, CFaxImage) as one multi-page TIFF file, CCITT G3
// (1-D, byte-aligned lines) or G4. The one writer of fax files: the document renderer, the cover
// pages and the media layer's page merger write through it.
// The file is written through a QSaveFile: beside its final name, and renamed into place only when
// every page is written, so a failure or a full disk leaves any previous file whole and no partial
// file.
#pragma once

#include "platform/base/Result.h"
#include "platform/imaging/ImagingError.h"

#include <QImage>
#include <QString>
#include <vector>

namespace kx {

enum class FaxCompression
{
    G3,
    G4,
};

class CFaxTiffWriter
{
public:
    [[nodiscard]] static Result<void, ImagingError> Write(const QString& path,
                                                          const std::vector<QImage>& pages,
                                                          FaxCompression compression,
                                                          const QString& documentName = {});
};

} // namespace kx
