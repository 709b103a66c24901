/*
 * Lets files take the place of a telephone set's microphone and speaker, one audio frame per call.
 * A file that fails to open leaves its side closed, which pickUp() turns into silence and play()
 * ignores.
 */
#include "tools/kexora-modemsim/CSimLocalSet.h"

#include <algorithm>

namespace {

bool reopen(QFile& file, const QString& path, QIODevice::OpenMode mode, QString& error)
{
    // A QFile must be closed before it is given another name, so the previous file is let go even
    // if the new one does not open.
    file.close();
    file.setFileName(path);
    if (file.open(mode))
        return true;
    error = path + ": " + file.errorString();
    return false;
}

} // namespace

bool CSimLocalSet::speak(const QString& path, QString& error)
{
    return reopen(m_mouth, path, QIODevice::ReadOnly, error);
}

bool CSimLocalSet::listen(const QString& path, QString& error)
{
    return reopen(m_ear, path, QIODevice::WriteOnly | QIODevice::Append, error);
}

void CSimLocalSet::pickUp(std::span<std::int16_t> frame)
{
    std::fill(frame.begin(), frame.end(), std::int16_t{0});
    if (!m_mouth.isOpen())
        return;
    const qint64 wanted = static_cast<qint64>(frame.size_bytes());
    const qint64 got = m_mouth.read(reinterpret_cast<char*>(frame.data()), wanted);
    // Reached at the end of the file or on a read error (-1). With 101 bytes read, 50 samples are
    // kept and the rest zeroed; closing makes later frames silent.
    if (got < wanted) {
        // A split last sample is no sound.
        const std::size_t whole = got > 0 ? static_cast<std::size_t>(got) / 2 : 0;
        std::fill(frame.begin() + static_cast<std::ptrdiff_t>(whole), frame.end(), std::int16_t{0});
        m_mouth.close();
    }
}

void CSimLocalSet::play(std::span<const std::int16_t> frame)
{
    if (m_ear.isOpen()) {
        m_ear.write(reinterpret_cast<const char*>(frame.data()),
                    static_cast<qint64>(frame.size_bytes()));
        // Flushing each frame lets the file be read while the modem is still playing.
        m_ear.flush();
    }
}
