#include "platform/imaging/CTiffFile.h"

#include <QFile>
#include <unistd.h>

namespace kx {

namespace {

// libtiff reports to stderr by default; the layer reports through its results instead.
void Quiet(const char*, const char*, va_list) {}

} // namespace

CTiffFile::CTiffFile(const QString& path, const char* mode)
{
    TIFFSetWarningHandler(Quiet);
    TIFFSetErrorHandler(Quiet);
    m_tiff = TIFFOpen(QFile::encodeName(path).constData(), mode);
}

CTiffFile::CTiffFile(int fd, const QString& name, const char* mode)
{
    TIFFSetWarningHandler(Quiet);
    TIFFSetErrorHandler(Quiet);
    const int copy = ::dup(fd);
    if (copy < 0)
        return;
    m_tiff = TIFFFdOpen(copy, QFile::encodeName(name).constData(), mode);
    if (m_tiff == nullptr)
        ::close(copy); // a failed open leaves the descriptor to its caller
}

CTiffFile::~CTiffFile()
{
    Close();
}

bool CTiffFile::Close()
{
    if (m_tiff == nullptr)
        return true;
    bool flushed = TIFFFlush(m_tiff) == 1;
    TIFFClose(m_tiff);
    m_tiff = nullptr;
    return flushed;
}

} // namespace kx
