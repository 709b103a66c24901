/*
 * Owns a libtiff handle, opened on a path for reading or on a caller's QIODevice through the
 * callbacks here. The device travels as libtiff's opaque handle and must outlive this object,
 * since closing still writes to it.
 */
#include "platform/imaging/CTiffFile.h"

#include <QFile>

namespace kx {

namespace {

// libtiff reports to stderr by default; the layer reports through its results instead.
void Quiet(const char*, const char*, va_list) {}

QIODevice& DeviceOf(thandle_t handle)
{
    return *static_cast<QIODevice*>(handle);
}

tmsize_t ReadDevice(thandle_t handle, void* data, tmsize_t size)
{
    return DeviceOf(handle).read(static_cast<char*>(data), size);
}

tmsize_t WriteDevice(thandle_t handle, void* data, tmsize_t size)
{
    return DeviceOf(handle).write(static_cast<const char*>(data), size);
}

toff_t SeekDevice(thandle_t handle, toff_t offset, int whence)
{
    QIODevice& device = DeviceOf(handle);
    // A backward offset arrives as a huge unsigned number and becomes negative again here: -8 from
    // the end of 100 bytes gives 92.
    qint64 target = static_cast<qint64>(offset);
    if (whence == SEEK_CUR)
        target += device.pos();
    else if (whence == SEEK_END)
        target += device.size();
    return device.seek(target) ? static_cast<toff_t>(target) : static_cast<toff_t>(-1);
}

int CloseDevice(thandle_t)
{
    return 0; // the device is its owner's to close
}

toff_t SizeDevice(thandle_t handle)
{
    return static_cast<toff_t>(DeviceOf(handle).size());
}

int NoMap(thandle_t, void**, toff_t*)
{
    // Zero says that mapping is not available, so libtiff reads through ReadDevice.
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

} // namespace

CTiffFile::CTiffFile(const QString& path)
{
    // The handlers are global to libtiff and are set first, so a failed open is silent too.
    TIFFSetWarningHandler(Quiet);
    TIFFSetErrorHandler(Quiet);
    m_tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
}

CTiffFile::CTiffFile(QIODevice& device, const QString& name, const char* mode)
{
    TIFFSetWarningHandler(Quiet);
    TIFFSetErrorHandler(Quiet);
    m_tiff = TIFFClientOpen(QFile::encodeName(name).constData(), mode, &device, ReadDevice,
                            WriteDevice, SeekDevice, CloseDevice, SizeDevice, NoMap, NoUnmap);
}

CTiffFile::~CTiffFile()
{
    Close();
}

bool CTiffFile::Close()
{
    if (m_tiff == nullptr)
        return true;
    // Flushed separately because TIFFClose returns nothing and could not report a failed write.
    bool flushed = TIFFFlush(m_tiff) == 1;
    TIFFClose(m_tiff);
    m_tiff = nullptr;
    return flushed;
}

} // namespace kx
