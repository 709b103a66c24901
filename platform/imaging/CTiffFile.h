// CTiffFile: the one owner of a libtiff handle. Closes it once; cannot be copied or moved.
// Used only inside the imaging layer by the fax-file reader and writer; the writer opens it on
// the descriptor of its QSaveFile.
#pragma once

#include <QString>
#include <tiffio.h>

namespace kx {

class CTiffFile
{
public:
    CTiffFile(const QString& path, const char* mode);
    // On a copy of an open descriptor, so that closing the handle leaves fd open; name is only
    // what libtiff's messages call the file.
    CTiffFile(int fd, const QString& name, const char* mode);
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
