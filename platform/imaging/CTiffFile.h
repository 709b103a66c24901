// CTiffFile: the one owner of a libtiff handle. Closes it once; cannot be copied or moved.
// Used only inside the imaging layer by the fax-file reader and writer; the writer opens it on
// its CDurableFile, so that every byte libtiff writes goes through the durable save.
#pragma once

#include <QIODevice>
#include <QString>
#include <tiffio.h>

namespace kx {

class CTiffFile
{
public:
    // Reads the file at path. A file is written only through a device (a CDurableFile).
    explicit CTiffFile(const QString& path);
    // On an open device, which stays open and is the caller's; name is only what libtiff's
    // messages call the file.
    CTiffFile(QIODevice& device, const QString& name, const char* mode);
    ~CTiffFile();
    CTiffFile(const CTiffFile&) = delete;
    CTiffFile& operator=(const CTiffFile&) = delete;

    TIFF* get() const { return m_tiff; }
    explicit operator bool() const { return m_tiff != nullptr; }
    // Closes the file now; FALSE when the last writes could not be flushed.
    bool Close();

private:
    TIFF* m_tiff = nullptr;
};

} // namespace kx
