// CFaxTiffWriter: writes fax pages (QImages of 1728 pels, or 2048 and 2432 for the wider paper
// sizes, resolution in their dots-per-metre, CFaxImage) as one multi-page TIFF file, CCITT G3
// (1-D, byte-aligned lines) or G4, or a page of another fax file copied in its own coding
// (CFaxTiffReader::CodedPage). The one writer of fax files: the document renderer, the cover
// pages and the media layer's page merger write through it.
// The file is written through a CDurableFile: beside its final name, and renamed into place only
// when every page is written, so a failure or a full disk leaves any previous file whole and no
// partial file.
// Write takes the pages at once; Create, AddPage and Commit take them one at a time, for callers
// whose pages would not all fit in memory (the merger of many files).
#pragma once

#include "platform/base/Result.h"
#include "platform/file/CDurableFile.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/ImagingError.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace kx {

enum class FaxCompression
{
    G3,
    G4,
};

class CTiffFile;

class CFaxTiffWriter
{
public:
    [[nodiscard]] static Result<void, ImagingError> Write(const QString& path,
                                                          const std::vector<QImage>& pages,
                                                          FaxCompression compression,
                                                          const QString& documentName = {});

    // A file of pageCount pages, written page by page. Nothing replaces the file at path until
    // Commit succeeds; a writer dropped before that leaves no trace.
    [[nodiscard]] static Result<std::unique_ptr<CFaxTiffWriter>, ImagingError>
    Create(const QString& path, int pageCount, FaxCompression compression,
           const QString& documentName = {});
    ~CFaxTiffWriter();
    CFaxTiffWriter(const CFaxTiffWriter&) = delete;
    CFaxTiffWriter& operator=(const CFaxTiffWriter&) = delete;

    // After the first failure every further call fails too.
    [[nodiscard]] Result<void, ImagingError> AddPage(const QImage& page);
    // A page copied as another file codes it: its strips as they are, in their coding.
    [[nodiscard]] Result<void, ImagingError> AddCodedPage(const CFaxTiffReader::CodedPage& page);
    // Puts the file in place once exactly pageCount pages are written.
    [[nodiscard]] Result<void, ImagingError> Commit();

private:
    CFaxTiffWriter(const QString& path, int pageCount, FaxCompression compression,
                   const QString& documentName);

    CDurableFile m_save;
    std::unique_ptr<CTiffFile> m_file; // on m_save's descriptor, so closed before it
    int m_nPageCount;
    int m_nWritten = 0;
    FaxCompression m_compression;
    QByteArray m_name;
    bool m_bFailed = false;
};

} // namespace kx
